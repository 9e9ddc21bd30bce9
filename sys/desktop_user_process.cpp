/*
 * Starts a program as a child of the desktop's shell, so that it runs with the shell's token.
 * StartAsDesktopUser finds the shell's process and opens it, and Start names that handle as the
 * parent in the new process's attributes. With no parent handle, Start makes an ordinary child of
 * this process.
 */
#include "sys/desktop_user_process.h"

#include <windows.h>

#include <vector>

namespace {

UniqueHandle Start(const std::wstring& commandLine, const std::wstring& currentFolder, HANDLE parent) {
  // CreateProcessW may write to its command line, so it gets a modifiable copy with its own
  // terminator.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup.StartupInfo;
  std::vector<BYTE> attributes;
  DWORD flags = 0;
  if (parent) {
    SIZE_T size = 0;
    // This call is expected to fail; it only reports the size the list needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.resize(size);
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size)) return {};
    // The list keeps the address of parent, not its value, so the variable must outlive the
    // CreateProcessW call.
    if (!UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent,
                                   sizeof parent, nullptr, nullptr)) {
      DeleteProcThreadAttributeList(startup.lpAttributeList);
      return {};
    }
    startup.StartupInfo.cb = sizeof startup;
    flags = EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION info = {};
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                                      currentFolder.empty() ? nullptr : currentFolder.c_str(),
                                      &startup.StartupInfo, &info);
  // Saved at once, because the cleanup that follows could overwrite the error the caller is to
  // read.
  const DWORD error = GetLastError();
  if (parent) DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!started) {
    SetLastError(error);
    return {};
  }
  // The thread handle is not needed; the process handle passes to the caller.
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

UniqueHandle StartAsDesktopUser(const std::wstring& commandLine, const std::wstring& currentFolder) {
  const DWORD shellId = DesktopShellProcessId();
  // PROCESS_CREATE_PROCESS is the access right a handle needs to serve as a parent.
  UniqueHandle shell(shellId ? OpenProcess(PROCESS_CREATE_PROCESS, FALSE, shellId) : nullptr);
  return Start(commandLine, currentFolder, shell.get());
}
