#include "setup/engine/process_control.h"

#include <tlhelp32.h>

#include <vector>

#include "setup/engine/removal_scope.h"
#include "sys/base/unique_handle.h"
#include "sys/files/path_compare.h"

const wchar_t* const kEmulatorProcessNames[6] = {
    L"ZanticAVM.exe", L"VBoxSVC.exe", L"VBoxManage.exe", L"VBoxHeadless.exe", L"VirtualBox.exe", L"adb.exe",
};

namespace {

constexpr DWORD kPauseAfterEmulatorEnded = 500;

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool ProcessHasModule(DWORD processId, const std::wstring& path) {
  UniqueFile modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
  if (!modules) return false;  // e.g. a process of another bitness or user
  MODULEENTRY32W module = {};
  module.dwSize = sizeof module;
  for (BOOL more = Module32FirstW(modules.get(), &module); more; more = Module32NextW(modules.get(), &module)) {
    if (IsSamePath(module.szExePath, path)) return true;
  }
  return false;
}

// The full path of a process's program; works across bitness, where a module
// snapshot does not.
std::wstring ProgramPathOf(HANDLE process) {
  wchar_t path[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  return QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : std::wstring();
}

// Calls `visit` for each running process.
template <typename Visit>
void ForEachProcess(Visit visit) {
  UniqueFile processes(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!processes) return;
  PROCESSENTRY32W process = {};
  process.dwSize = sizeof process;
  for (BOOL more = Process32FirstW(processes.get(), &process); more;
       more = Process32NextW(processes.get(), &process)) {
    visit(process);
  }
}

}  // namespace

bool EqualsIgnoringAsciiCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool EndProcessesUsingFile(const std::wstring& path) {
  if (path.empty()) return false;
  const DWORD self = GetCurrentProcessId();
  bool found = false;
  ForEachProcess([&](const PROCESSENTRY32W& process) {
    if (process.th32ProcessID == 0 || process.th32ProcessID == self) return;
    UniqueHandle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                    process.th32ProcessID));
    if (!handle) return;
    if (IsSamePath(ProgramPathOf(handle.get()), path) || ProcessHasModule(process.th32ProcessID, path)) {
      found = true;
      TerminateProcess(handle.get(), 0);
    }
  });
  return found;
}

void EndEmulatorProcesses(const std::wstring& emulatorFolder) {
  const std::wstring folder = RemovalScope(emulatorFolder).Folder();
  if (folder.empty()) return;
  // One look at the process list finds them all (usually none runs); they
  // are then ended name by name, in the list's order.
  constexpr size_t kNames = sizeof kEmulatorProcessNames / sizeof kEmulatorProcessNames[0];
  std::vector<DWORD> found[kNames];
  const DWORD self = GetCurrentProcessId();
  ForEachProcess([&](const PROCESSENTRY32W& process) {
    for (size_t i = 0; i < kNames; ++i) {
      if (process.th32ProcessID != self && EqualsIgnoringAsciiCase(process.szExeFile, kEmulatorProcessNames[i]))
        found[i].push_back(process.th32ProcessID);
    }
  });
  for (const std::vector<DWORD>& processIds : found) {
    bool ended = false;
    for (DWORD processId : processIds) {
      UniqueHandle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, processId));
      if (handle && IsPathBelow(ProgramPathOf(handle.get()), folder) && TerminateProcess(handle.get(), 0)) ended = true;
    }
    if (ended) Sleep(kPauseAfterEmulatorEnded);  // lets the ended programs release their files
  }
}

void WaitWithMessages(HANDLE handle, HWND window) {
  while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    // Messages already queued do not wake the wait again, so every message of
    // the window waiting now is handled before the next wait.
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}
