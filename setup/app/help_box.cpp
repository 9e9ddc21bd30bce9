#include "setup/app/help_box.h"

#include <windows.h>

#include "setup/app/run_log_switch.h"

namespace {

// "Zantic 游戏模拟器 安装程序", as the program's version resource describes it.
const wchar_t kCaption[] = L"Zantic \x6E38\x620F\x6A21\x62DF\x5668 \x5B89\x88C5\x7A0B\x5E8F";

}  // namespace

const wchar_t* HelpText() {
  // Short lines, so that the box does not wrap them; one tab after each
  // switch and code lines the descriptions up.
  return L"安装: ZanticGC-setup.exe [开关]\n"
         L"卸载: unins000.exe [/q] [/log 文件]\n"
         L"\n"
         L"/q\t静默运行: 不显示窗口和提示\n"
         L"/D 目录\t安装到 目录\\Orvell\\ZanticGC\n"
         L"/update\t升级: 按钮显示 \"立即升级\"\n"
         L"/log 文件\t把运行日志追加写入文件 (UTF-8)\n"
         L"/?, /help\t显示本说明\n"
         L"\n"
         L"退出代码:\n"
         L"0\t成功 (或窗口被关闭)\n"
         L"1\t安装包不正确, 或无法读取卸载配置\n"
         L"2\t读取安装包失败\n"
         L"3\t安装包配置不正确\n"
         L"5\t安装包内容不完整\n"
         L"8\t解压失败: 磁盘已满或安装包损坏\n"
         L"161\t安装目录无效 (没有盘符或共享根)\n"
         L"1223\t用户拒绝了管理员权限";
}

int ShowHelp(bool quiet) {
  TheRunLog().Step(L"help", quiet ? L"not shown in a quiet run" : L"shown");
  if (!quiet) MessageBoxW(nullptr, HelpText(), kCaption, MB_OK | MB_ICONINFORMATION);
  return 0;
}
