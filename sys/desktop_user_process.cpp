#include "sys/desktop_user_process.h"

#include <windows.h>

#include <vector>

namespace {

// This program's environment with the compatibility layer that runs a
// program at its caller's level whatever its manifest asks for.
std::vector<wchar_t> EnvironmentAtUserLevel() {
  std::vector<wchar_t> block;
  if (wchar_t* own = GetEnvironmentStringsW()) {
    const wchar_t* at = own;
    while (*at) {
      const std::wstring entry(at);
      at += entry.size() + 1;
      if (_wcsnicmp(entry.c_str(), L"__COMPAT_LAYER=", 15) == 0) continue;
      block.insert(block.end(), entry.begin(), entry.end());
      block.push_back(0);
    }
    FreeEnvironmentStringsW(own);
  }
  const std::wstring layer = L"__COMPAT_LAYER=RunAsInvoker";
  block.insert(block.end(), layer.begin(), layer.end());
  block.push_back(0);
  block.push_back(0);
  return block;
}

UniqueHandle Start(const std::wstring& commandLine, const DesktopStart& how, HANDLE parent) {
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  std::vector<wchar_t> environment;
  if (how.atUserLevel) environment = EnvironmentAtUserLevel();
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup.StartupInfo;
  std::vector<BYTE> attributes;
  DWORD flags = how.atUserLevel ? CREATE_UNICODE_ENVIRONMENT : 0;
  if (parent) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.resize(size);
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size)) return {};
    if (!UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent,
                                   sizeof parent, nullptr, nullptr)) {
      DeleteProcThreadAttributeList(startup.lpAttributeList);
      return {};
    }
    startup.StartupInfo.cb = sizeof startup;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION info = {};
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags,
                     environment.empty() ? nullptr : environment.data(),
                     how.currentFolder.empty() ? nullptr : how.currentFolder.c_str(), &startup.StartupInfo, &info);
  const DWORD error = GetLastError();
  if (parent) DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!started) {
    SetLastError(error);
    return {};
  }
  CloseHandle(info.hThread);
  return UniqueHandle(info.hProcess);
}

}  // namespace

unsigned long DesktopShellProcessId() {
  const HWND shell = GetShellWindow();
  DWORD processId = 0;
  if (shell) GetWindowThreadProcessId(shell, &processId);
  return processId;
}

bool RunsElevated() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

UniqueHandle StartAsDesktopUser(const std::wstring& commandLine, const DesktopStart& how) {
  const DWORD shellId = DesktopShellProcessId();
  UniqueHandle shell(shellId ? OpenProcess(PROCESS_CREATE_PROCESS, FALSE, shellId) : nullptr);
  // The shell may have ended between the look and the open, and its number
  // gone to another process: the handle counts only while the shell window
  // still belongs to it.
  if (shell && DesktopShellProcessId() != shellId) shell.reset();
  if (!shell && how.withoutShell == WithoutShell::kRefuseWhenElevated && RunsElevated()) {
    SetLastError(ERROR_NOT_FOUND);
    return {};
  }
  return Start(commandLine, how, shell.get());
}
