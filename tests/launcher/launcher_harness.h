#pragma once
// Runs the real ZanticGC.exe from a private copy of the program folder and
// reads what its libraries wrote to the call trace.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/common/test_support.h"

namespace launcher_test {

// One line of the call trace: process id, operation, arguments.
struct TraceCall {
  DWORD processId = 0;
  std::wstring operation;
  std::vector<std::wstring> arguments;
};

// A copy of the launcher and its libraries in a temporary folder, with the
// trace files (one per process) inside it.
class ProgramFolder {
 public:
  enum class Hubframe { Real, Missing, WithoutExport, CreatesNothing };
  explicit ProgramFolder(Hubframe hubframe = Hubframe::Real, bool withBugReporter = false);

  std::wstring Path() const { return folder_.path(); }
  std::wstring LauncherPath() const { return folder_.Join(L"ZanticGC.exe"); }
  // What ZANTIC_TRACE_FILE names; each process appends ".<process id>".
  std::wstring TracePath() const { return folder_.Join(L"trace.txt"); }
  std::vector<TraceCall> ReadTrace() const;

 private:
  testing_support::TempFolder folder_;
};

// A started launcher process. Ended (by its handle) if still running when the
// object goes away.
class LauncherProcess {
 public:
  explicit LauncherProcess(const ProgramFolder& folder);
  ~LauncherProcess();
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  DWORD processId() const { return processId_; }
  // Waits for the process to end, pumping this thread's messages meanwhile
  // (the launcher sends messages to windows of this thread). False on
  // time-out.
  bool WaitForExit(DWORD timeoutMs, DWORD& exitCode);
  // The process's top-level "CHWindow" titled `title` once it is shown,
  // waiting for it up to the time-out; null when it does not appear.
  HWND WaitForMainWindow(const std::wstring& title, DWORD timeoutMs = 60000);

 private:
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
};

// Lets messages sent to this thread's windows through until the time passes.
void PumpMessagesFor(DWORD milliseconds);
// Polls `condition` (pumping messages) until it holds or the time-out passes
// (by default far more than any state of these tests takes to come on a
// loaded machine).
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs = 60000) {
  DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    PumpMessagesFor(20);
  }
  return true;
}

// Calls of one process, without the per-message calls of the message loop.
std::vector<TraceCall> CallsOf(const std::vector<TraceCall>& trace, DWORD processId);
std::vector<std::wstring> OperationsOf(const std::vector<TraceCall>& calls);
const TraceCall* FindCall(const std::vector<TraceCall>& calls, const std::wstring& operation);

// Records the edition theme as the installer does; null removes it.
void SetTheme(const wchar_t* theme);

inline constexpr wchar_t kStandardName[] = L"Zantic 手游助手";
inline constexpr wchar_t kInstanceMutex[] = L"Global\\Zantic_GameCenter";

}  // namespace launcher_test
