/*
 * Arms a last-chance handler that starts a separate reporter program when the process crashes.
 * InitBugReport builds the command line and the reporter's path once, copies them into static
 * buffers and installs OnUnhandledException. At crash time that handler adds the process, thread
 * and exception details to a copy of the command, starts the reporter and waits for it.
 */
#include "product/common/bug_report.h"

#include <cwchar>

#include "product/common/bug_report_command.h"
#include "product/trace/call_trace.h"

namespace {

// Prepared at arming time: a crashed process should not allocate.
constexpr size_t kCommandCapacity = 4096;
wchar_t reporterCommand[kCommandCapacity];
wchar_t reporterPath[MAX_PATH * 2];
bool armed = false;

// Two minutes in milliseconds; the limit keeps a hung reporter from holding the crashed process
// forever.
constexpr DWORD kReporterWaitMs = 120000;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  // The reporter's presence is tested at crash time; when it is missing, continuing the search
  // leaves the crash to the system's normal handling.
  if (!armed || GetFileAttributesW(reporterPath) == INVALID_FILE_ATTRIBUTES) return EXCEPTION_CONTINUE_SEARCH;
  wchar_t commandLine[kCommandCapacity];
  // CreateProcessW may write into its command line, so it gets a stack copy and the prepared text
  // stays intact.
  wcscpy_s(commandLine, kCommandCapacity, reporterCommand);
  if (!AppendCrashDetails(commandLine, kCommandCapacity, GetCurrentProcessId(), GetCurrentThreadId(), exception)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(reporterPath, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  // The reporter reads the crash from this process; keep it alive meanwhile.
  WaitForSingleObject(process.hProcess, kReporterWaitMs);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Ends the process without the system's own crash dialog, even when the wait timed out.
  return EXCEPTION_EXECUTE_HANDLER;
}

// A std::wstring must not be assigned a null pointer, so null becomes empty text.
const wchar_t* OrEmpty(const wchar_t* text) { return text ? text : L""; }

}  // namespace

void OvBugReport::InitBugReport(const wchar_t* appName, const wchar_t* productName, const wchar_t* programPath,
                                const wchar_t* programName, WORD versionMajor, WORD versionMinor, WORD versionBuild,
                                DWORD versionRevision, DWORD productVersion, WORD reportKind, int showDialog,
                                int restartProgram, int includeDump, DWORD languageId, DWORD reserved) {
  using product_trace::Number;
  using product_trace::Unsigned;
  product_trace::Trace(L"OvBugReport::InitBugReport",
                       {OrEmpty(appName), OrEmpty(productName), OrEmpty(programPath), OrEmpty(programName),
                        Unsigned(versionMajor), Unsigned(versionMinor), Unsigned(versionBuild),
                        Unsigned(versionRevision), Unsigned(productVersion), Unsigned(reportKind), Number(showDialog),
                        Number(restartProgram), Number(includeDump), Unsigned(languageId), Unsigned(reserved)});

  BugReportSettings settings;
  settings.appName = OrEmpty(appName);
  settings.productName = OrEmpty(productName);
  settings.programPath = OrEmpty(programPath);
  settings.programName = OrEmpty(programName);
  settings.versionMajor = versionMajor;
  settings.versionMinor = versionMinor;
  settings.versionBuild = versionBuild;
  settings.versionRevision = versionRevision;
  settings.productVersion = productVersion;
  settings.reportKind = reportKind;
  settings.showDialog = showDialog;
  settings.restartProgram = restartProgram;
  settings.includeDump = includeDump;
  settings.languageId = languageId;
  settings.reserved = reserved;

  // Both lengths are checked before copying: at most 3999 characters of command and 519 of path
  // pass. Anything longer returns early and leaves an earlier arming in place.
  std::wstring command = BugReportCommandLine(settings);
  std::wstring path = BugReporterPath(settings.programPath);
  // Leave room for the crash details appended later.
  if (command.size() + 96 >= kCommandCapacity || path.size() >= ARRAYSIZE(reporterPath)) return;
  wcscpy_s(reporterCommand, kCommandCapacity, command.c_str());
  wcscpy_s(reporterPath, ARRAYSIZE(reporterPath), path.c_str());
  armed = true;
  SetUnhandledExceptionFilter(OnUnhandledException);
}
