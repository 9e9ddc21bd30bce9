#include "setup/app/start_up.h"

#include <shellapi.h>
#include <shlwapi.h>

#include "setup/app/command_line.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/security/desktop_user_process.h"
#include "sys/system/os_version.h"
#include "sys/files/shell_file_ops.h"
#include "sys/base/unique_handle.h"

std::vector<std::wstring> CommandLineElements() {
  std::vector<std::wstring> elements;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return elements;
  const UniqueHlocal ownedList(list);
  for (int i = 0; i < count; ++i) elements.emplace_back(list[i]);
  return elements;
}

bool NeedsElevatedRelaunch() {
  if (!IsNt6OrLater()) return false;
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenElevationType, &type, sizeof type, &size)) return false;
  // Only a limited token has a full one to gain; a default or full token ends here.
  if (type != TokenElevationTypeLimited) return false;
  TOKEN_LINKED_TOKEN linked = {};
  if (!GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof linked, &size)) return false;
  UniqueHandle full(linked.LinkedToken);
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &sidSize)) return false;
  BOOL member = FALSE;
  // The linked token is checked because in the limited one the Administrators group serves only to
  // deny access. CheckTokenMembership needs an impersonation token, which is what an unelevated
  // caller gets as its linked token.
  return CheckTokenMembership(full.get(), sid, &member) && member;
}

namespace {

// Waits without limit for the process to end and stores its exit code.
bool WaitForExitCode(HANDLE process, DWORD* exitCode) {
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return false;
  if (exitCode) *exitCode = code;
  return true;
}

bool StartDirectly(const std::wstring& program, const std::wstring& parameters, int show, bool wait,
                   DWORD* exitCode) {
  // CreateProcessW may write into this buffer, so it is a local string. Nothing is put between the
  // two parts: `parameters` must bring its own leading space.
  std::wstring commandLine = QuoteArgument(program) + parameters;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return false;
  }
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  // Without `wait`, `exitCode` stays untouched.
  return !wait || WaitForExitCode(process.get(), exitCode);
}

}  // namespace

bool StartThroughShell(const wchar_t* verb, const std::wstring& program, const std::wstring& parameters, int show,
                       bool wait, DWORD* exitCode) {
  // A process that is elevated already gets nothing more from "runas" than
  // the shell's lookups and a detour through its elevation service: it
  // starts the program itself, which runs elevated as well.
  if (lstrcmpW(verb, L"runas") == 0 && RunsElevated()) return StartDirectly(program, parameters, show, wait, exitCode);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = wait ? SEE_MASK_NOCLOSEPROCESS : 0;
  info.lpVerb = verb;
  info.lpFile = program.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.lpDirectory = L"";
  info.nShow = show;
  if (!ShellExecuteExW(&info)) return false;
  if (!wait) return true;
  UniqueHandle process(info.hProcess);
  // The shell can succeed without giving a process handle; with nothing to wait for, that counts
  // as a failure.
  return process && WaitForExitCode(process.get(), exitCode);
}
