/*
 * Sets up a private program folder, starts the launcher in it with tracing switched on through an
 * environment variable, and turns the trace files into call lists that tests can filter and
 * search. Waiting for the process or its window pumps this thread's messages, because the launcher
 * may be blocked on a message it sent here. The folder object must outlive the process object,
 * since its destruction deletes the files the launcher runs from.
 */
#include "tests/launcher/launcher_harness.h"

#include <sstream>
#include <stdexcept>

namespace launcher_test {
namespace {

constexpr wchar_t kTraceVariable[] = L"ZANTIC_TRACE_FILE";

// An existing target is overwritten. A failed copy throws, so a test never goes on with an
// incomplete folder.
void CopyOrThrow(const std::wstring& source, const std::wstring& target) {
  if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy " + testing_support::Utf8(source));
  }
}

void CopyProgramFile(const std::wstring& name, const std::wstring& target) {
  CopyOrThrow(testing_support::ProductBinFolder() + L"\\" + name, target);
}

// Empty fields are kept: "12\tOp\t" gives "12", "Op" and "", and an empty line gives one empty
// field.
std::vector<std::wstring> SplitTabs(const std::wstring& line) {
  std::vector<std::wstring> fields;
  size_t begin = 0;
  for (;;) {
    size_t tab = line.find(L'\t', begin);
    fields.push_back(line.substr(begin, tab == std::wstring::npos ? std::wstring::npos : tab - begin));
    if (tab == std::wstring::npos) return fields;
    begin = tab + 1;
  }
}

bool IsMessageLoopCall(const std::wstring& operation) {
  return operation == L"CHApp::PreTranslateMessage" || operation == L"CHApp::CefRun";
}

struct WindowSearch {
  DWORD processId;
  const std::wstring* title;
  HWND found;
};

// Returning FALSE ends the enumeration at the first match. The title must match exactly, and the
// buffer holds 255 characters plus the terminator.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[32] = {}, title[256] = {};
  GetClassNameW(window, className, ARRAYSIZE(className));
  GetWindowTextW(window, title, ARRAYSIZE(title));
  if (owner == search->processId && lstrcmpW(className, L"CHWindow") == 0 && *search->title == title) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Hubframe::Missing matches none of the conditions below, so the folder then simply has no
// Hubframe.dll.
ProgramFolder::ProgramFolder(Hubframe hubframe, bool withBugReporter) {
  for (const wchar_t* name : {L"ZanticGC.exe", L"Ovlib.dll", L"Vistrel.dll", L"Common.dll"}) {
    CopyProgramFile(name, folder_.Join(name));
  }
  if (hubframe == Hubframe::Real) CopyProgramFile(L"Hubframe.dll", folder_.Join(L"Hubframe.dll"));
  // A real library, but one without the export "CreateHubframe".
  if (hubframe == Hubframe::WithoutExport) CopyProgramFile(L"Common.dll", folder_.Join(L"Hubframe.dll"));
  if (hubframe == Hubframe::CreatesNothing) {
    CopyOrThrow(testing_support::TestProgramFolder() + L"\\null_hubframe.dll", folder_.Join(L"Hubframe.dll"));
  }
  // The launcher only looks whether the reporter exists.
  if (withBugReporter) testing_support::WriteFileBytes(folder_.Join(L"bugreport.exe"), "MZ");
}

std::vector<TraceCall> ProgramFolder::ReadTrace() const {
  // Each process writes "<trace path>.<process id>"; a process still running
  // may be in the middle of a line, so only complete lines count.
  std::vector<TraceCall> calls;
  // Calls keep their order within one process, but files come in directory order, so the list says
  // nothing about timing between processes.
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((TracePath() + L".*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return calls;
  do {
    std::string bytes;
    testing_support::ReadFileBytes(folder_.Join(found.cFileName), bytes);
    // Cuts after the last line feed: "a\nb" has it at 1 and keeps 2 bytes. Without one, nothing is
    // kept.
    const size_t lastLineEnd = bytes.rfind('\n');
    bytes.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    std::wistringstream lines(testing_support::Wide(bytes));
    std::wstring line;
    while (std::getline(lines, line)) {
      std::vector<std::wstring> fields = SplitTabs(line);
      // The digit test comes before std::stoul, which throws on text that has no number. A line
      // with just two fields is valid and gives an empty argument list.
      if (fields.size() < 2 || fields[0].empty() || fields[0].find_first_not_of(L"0123456789") != std::wstring::npos)
        continue;
      TraceCall call;
      call.processId = static_cast<DWORD>(std::stoul(fields[0]));
      call.operation = fields[1];
      call.arguments.assign(fields.begin() + 2, fields.end());
      calls.push_back(call);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return calls;
}

LauncherProcess::LauncherProcess(const ProgramFolder& folder) {
  // The child inherits this process's environment, so the variable must be set before
  // CreateProcessW and is removed afterwards, whether or not the start worked.
  SetEnvironmentVariableW(kTraceVariable, folder.TracePath().c_str());
  std::wstring commandLine = testing_support::Quote(folder.LauncherPath());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write to the command line, hence the modifiable buffer. On failure process_
  // stays null and started() is false.
  if (CreateProcessW(folder.LauncherPath().c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                     folder.Path().c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
  }
  SetEnvironmentVariableW(kTraceVariable, nullptr);
}

LauncherProcess::~LauncherProcess() {
  if (!process_) return;
  // Termination is asynchronous, so the second wait lets the process really end and release its
  // program files before the folder is deleted.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
}

bool LauncherProcess::WaitForExit(DWORD timeoutMs, DWORD& exitCode) {
  if (!process_) return false;
  DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps. With a time-out of 5000 and 1200
    // elapsed, the next wait lasts at most 3800.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed > timeoutMs) return false;
    DWORD wait = MsgWaitForMultipleObjects(1, &process_, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) break;
    // WAIT_OBJECT_0 + 1 means that messages arrived, not that the process ended; they are handled
    // and the wait resumes with the time left.
    if (wait != WAIT_OBJECT_0 + 1) return false;
    PumpMessagesFor(0);
  }
  return GetExitCodeProcess(process_, &exitCode) != 0;
}

HWND LauncherProcess::WaitForMainWindow(const std::wstring& title, DWORD timeoutMs) {
  WindowSearch search{processId_, &title, nullptr};
  WaitUntil(
      [&] {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        // Also stops when the process has ended, so a launcher that exits early doesn't cost the
        // full time-out.
        return search.found != nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
      },
      timeoutMs);
  if (!search.found) return nullptr;
  // The window exists before the launcher shows it; wait until it is shown
  // and the launcher's thread is back in its message loop.
  WaitUntil([&] { return IsWindowVisible(search.found) != 0; }, timeoutMs);
  DWORD_PTR ignored = 0;
  // WM_NULL does nothing, but it is answered only once the window's thread handles messages again.
  // Each of the three waits here gets the full time-out.
  SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &ignored);
  return search.found;
}

void PumpMessagesFor(DWORD milliseconds) {
  DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // With 0 the queue is emptied once without waiting. Otherwise each wait lasts at most 10 ms,
    // so the elapsed time is checked regularly.
    if (milliseconds == 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < milliseconds);
}

std::vector<TraceCall> CallsOf(const std::vector<TraceCall>& trace, DWORD processId) {
  std::vector<TraceCall> calls;
  for (const TraceCall& call : trace) {
    if (call.processId == processId && !IsMessageLoopCall(call.operation)) calls.push_back(call);
  }
  return calls;
}

std::vector<std::wstring> OperationsOf(const std::vector<TraceCall>& calls) {
  std::vector<std::wstring> operations;
  for (const TraceCall& call : calls) operations.push_back(call.operation);
  return operations;
}

// Returns the first match as a pointer into `calls`, valid only while that vector lives unchanged;
// don't pass a temporary and keep the result.
const TraceCall* FindCall(const std::vector<TraceCall>& calls, const std::wstring& operation) {
  for (const TraceCall& call : calls) {
    if (call.operation == operation) return &call;
  }
  return nullptr;
}

void SetTheme(const wchar_t* theme) {
  const wchar_t* key = L"SOFTWARE\\Orvell\\ZanticGC";
  if (!theme) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"Theme");
    return;
  }
  // The size is in bytes and includes the terminator: a three-letter theme takes (3 + 1) * 2 = 8.
  // The value outlasts the test until SetTheme(nullptr) removes it.
  RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Theme", REG_SZ, theme,
                  static_cast<DWORD>((lstrlenW(theme) + 1) * sizeof(wchar_t)));
}

}  // namespace launcher_test
