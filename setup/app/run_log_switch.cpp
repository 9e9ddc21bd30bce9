#include "setup/app/run_log_switch.h"

#include "setup/app/command_line.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/install_errors.h"
#include "setup/package/pe_image.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/system/version_info.h"
#include "sys/text/number_text.h"
#include "sys/text/utf8_text.h"

// The log is created on the first call and is then the one object that the functions below share,
// so no call depends on the order in which static objects are set up.
RunLogFile& TheRunLog() {
  static RunLogFile log;
  return log;
}

void OpenRunLog(const std::wstring& file, const std::vector<std::wstring>& elements) {
  if (file.empty() || !TheRunLog().Open(file)) return;
  const std::wstring program = GetModulePath();
  uint32_t most = 0, least = 0;
  const std::wstring version =
      GetFileVersionNumbers(program, most, least) ? Utf8ToUtf16(pe::VersionText(most, least)) : L"(no version)";
  std::wstring arguments;
  for (size_t i = 1; i < elements.size(); ++i) arguments += L" " + Quoted(elements[i]);
  TheRunLog().Step(L"Corvane " + version + L" started", Quoted(program) + arguments);
}

std::vector<std::wstring> ArgumentsHandingOnRunLog(const std::vector<std::wstring>& arguments) {
  return WithLogFile(arguments, TheRunLog().Path());
}

std::wstring RunLogParameters() {
  const std::wstring path = TheRunLog().Path();
  return path.empty() ? std::wstring() : RelaunchParameters({L"/log", path});
}

void LogStartOfInstance(const wchar_t* verb, const std::wstring& program, bool wait) {
  TheRunLog().Step(std::wstring(L"starting ") + (lstrcmpW(verb, L"runas") == 0 ? L"elevated " : L"") + Quoted(program),
                   wait ? L"this instance waits for it and ends with its exit code"
                        : L"this instance ends once it has started, with exit code 0");
}

// Call this right after the start attempt: on failure it logs the thread's last error, which any
// call in between could replace. With `waited`, the new instance has already ended, so this one
// may write again.
void LogInstanceStarted(bool started, bool waited) {
  if (!started) {
    TheRunLog().Failed(L"start", GetLastError());
  } else if (waited) {
    TheRunLog().Step(L"started instance", L"ended");
  } else {
    TheRunLog().HandOver();
  }
}


void LogPackageCheck(bool passed, PackageMode mode) {
  TheRunLog().Step(L"package check", !passed    ? std::wstring(L"failed: ") + kPackageCheckFailedMessage
                                     : mode == PackageMode::kUninstaller ? L"passed: an uninstaller"
                                                 : L"passed: an installer");
}

int LoggedExitCode(int code) {
  // Logged as an unsigned number, the way Windows keeps exit codes: -1 appears as 4294967295. The
  // caller still gets the signed value back.
  TheRunLog().Step(L"exit code", DecimalText(static_cast<DWORD>(code)));
  return code;
}

void EndRun(UINT code) {
  // The code must be logged first, since ExitProcess does not return.
  LoggedExitCode(static_cast<int>(code));
  ExitProcess(code);
}
