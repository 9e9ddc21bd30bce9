#include "sys/security/desktop_user_process.h"

#include <windows.h>

#include <vector>

namespace {

// The system's compatibility layer that runs a program at its caller's
// level whatever its manifest asks for, set in this program's environment
// for the moment of one start (the system looks for it there and in the new
// program's environment, which inherits it), and put back after.
class AtUserLevel {
 public:
  explicit AtUserLevel(bool wanted) : wanted_(wanted) {
    if (!wanted_) return;
    const DWORD length = GetEnvironmentVariableW(kName, earlier_, kLongest);
    hadEarlier_ = length > 0 && length < kLongest;
    SetEnvironmentVariableW(kName, L"RunAsInvoker");
  }
  ~AtUserLevel() {
    if (wanted_) SetEnvironmentVariableW(kName, hadEarlier_ ? earlier_ : nullptr);
  }

 private:
  static constexpr const wchar_t* kName = L"__COMPAT_LAYER";
  static constexpr DWORD kLongest = 256;
  bool wanted_;
  bool hadEarlier_ = false;
  wchar_t earlier_[kLongest] = {};
};

UniqueHandle Start(const std::wstring& commandLine, const DesktopStart& how, HANDLE parent) {
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup.StartupInfo;
  std::vector<BYTE> attributes;
  DWORD flags = 0;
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
  BOOL started = FALSE;
  DWORD error = 0;
  {
    const AtUserLevel level(how.atUserLevel);
    started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                             how.currentFolder.empty() ? nullptr : how.currentFolder.c_str(), &startup.StartupInfo,
                             &info);
    error = GetLastError();
  }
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
  if (!shell && how.withoutShell == WithoutShell::kRefuseWhenElevated && RunsElevated()) {
    SetLastError(ERROR_NOT_FOUND);
    return {};
  }
  return Start(commandLine, how, shell.get());
}
