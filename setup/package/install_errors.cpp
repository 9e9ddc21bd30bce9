/*
 * Turns an installation error code into its message by position in a table.
 */
#include "setup/package/install_errors.h"

const wchar_t kPackageCheckFailedMessage[] = L"安装包校验失败, 操作终止.";

const wchar_t* InstallErrorMessage(int code) {
  static const wchar_t* const kMessages[] = {
      L"安装包不正确, 请重新安装",
      L"读取安装包失败, 请重新安装",
      L"配置文件不正确, 请重新安装",
      L"读取配置文件失败, 请重新安装",
      L"安装包内容不正确, 请重新下载",
      L"不能写入临时文件, 请重新安装",
      L"读取压缩数据失败, 请重新安装",
      L"解压失败, 请清理磁盘后重新安装",
      L"很抱歉，安装包校验失败，请尝试重新下载...Orz",
      L"无法下载安装包, 请从官网下载离线安装包",
  };
  if (code < kFirstInstallError || code > kLastInstallError) return nullptr;
  // Code 1 reads index 0 and code 10 index 9, so the texts have to stay in the order of
  // InstallError.
  return kMessages[code - kFirstInstallError];
}
