#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "setup/engine/process_control.h"
#include "sys/base/unique_handle.h"
#include "sys/files/file_state.h"
#include "tests/common/test_support.h"

using testing_support::TempFolder;
using testing_support::TestProgramFolder;
using testing_support::Utf8;

namespace {

constexpr DWORD kGenerousDeadline = 60000;

// A copy of the test helper under a name of the test's choosing, so that
// tests running at the same time never end each other's processes.
std::wstring CopyHelper(const TempFolder& temp, const std::wstring& name) {
  std::wstring path = temp.Join(name);
  EXPECT_TRUE(CopyFileW((TestProgramFolder() + L"\\corvane_test_helper.exe").c_str(), path.c_str(), FALSE));
  return path;
}

std::wstring UniqueExeName(const wchar_t* stem) {
  static int counter = 0;
  return stem + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".exe";
}

// A running helper that waits until it is ended (or until this test program
// ends). Started only once it has loaded its DLL and said so.
struct RunningHelper {
  UniqueHandle process;
  bool ready = false;

  RunningHelper(const std::wstring& program, const std::wstring& dll = L"") {
    static int counter = 0;
    std::wstring event = L"corvane-helper-ready-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::to_wstring(++counter);
    UniqueHandle readyEvent(CreateEventW(nullptr, TRUE, FALSE, event.c_str()));
    std::wstring line = testing_support::Quote(program) + L" wait " + std::to_wstring(GetCurrentProcessId()) + L" " +
                        event + (dll.empty() ? L"" : L" " + testing_support::Quote(dll));
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return;
    CloseHandle(info.hThread);
    process.reset(info.hProcess);
    HANDLE both[] = {readyEvent.get(), process.get()};
    ready = WaitForMultipleObjects(2, both, FALSE, kGenerousDeadline) == WAIT_OBJECT_0;
  }
  ~RunningHelper() {
    if (process && !Ended()) TerminateProcess(process.get(), 1);
  }
  bool Ended() const { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }
  // True when the process ends within the deadline with exit code 0.
  bool EndsWithCodeZero() const {
    if (WaitForSingleObject(process.get(), kGenerousDeadline) != WAIT_OBJECT_0) return false;
    DWORD code = 99;
    GetExitCodeProcess(process.get(), &code);
    return code == 0;
  }
};

TEST(ProcessControl, NameComparisonFoldsAsciiLettersOnly) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase(L"ZanticGC.exe", L"zANTICgc.EXE"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase(L"ZanticGC.exe", L"ZanticGC.ex"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase(L"\x00c9.exe", L"\x00e9.exe"));  // not ASCII
  EXPECT_FALSE(EqualsIgnoringAsciiCase(L"a\\b.dll", L"a/b.dll"));
}

// The removal asks the file itself whether a process holds it: a program
// that runs and a library that is loaded do not open for writing, and open
// again once their process has ended; other files open.
TEST(ProcessControl, ARunningProgramAndALoadedLibraryDoNotOpenForWriting) {
  TempFolder temp;
  const std::wstring program = CopyHelper(temp, UniqueExeName(L"holder-"));
  const std::wstring dll = temp.Join(L"Hubframe.dll");
  ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"\\corvane_test_module.dll").c_str(), dll.c_str(), FALSE));
  const std::wstring plain = temp.Join(L"Vistrel.dll");
  ASSERT_TRUE(CopyFileW(dll.c_str(), plain.c_str(), FALSE));
  {
    RunningHelper helper(program, dll);
    ASSERT_TRUE(helper.ready);
    EXPECT_FALSE(OpensForWriting(program));
    EXPECT_FALSE(OpensForWriting(dll));
    EXPECT_TRUE(OpensForWriting(plain)) << "the same library, not loaded";
    EXPECT_TRUE(EndProcessesUsingFile(dll));
    EXPECT_TRUE(helper.EndsWithCodeZero());
  }
  EXPECT_TRUE(OpensForWriting(program));
  EXPECT_TRUE(OpensForWriting(dll));
  EXPECT_FALSE(OpensForWriting(temp.Join(L"missing.dll")));
  EXPECT_FALSE(FileOrFolderExists(temp.Join(L"missing.dll")));
  EXPECT_TRUE(FileOrFolderExists(temp.path()));
  EXPECT_FALSE(FileOrFolderExists(L""));
}

TEST(ProcessControl, EndsTheEmulatorsProgramsOnlyInsideItsFolder) {
  TempFolder temp;
  ASSERT_TRUE(CreateDirectoryW(temp.Join(L"emulator").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(temp.Join(L"emulator\\bin").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(temp.Join(L"emulator-other").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(temp.Join(L"tools").c_str(), nullptr));
  RunningHelper adb(CopyHelper(temp, L"emulator\\bin\\adb.exe"));
  RunningHelper vm(CopyHelper(temp, L"emulator\\VBoxHeadless.exe"));
  // The same names elsewhere: another user's tools, a folder whose name
  // only starts like the emulator's.
  RunningHelper othersAdb(CopyHelper(temp, L"tools\\adb.exe"));
  RunningHelper besideVm(CopyHelper(temp, L"emulator-other\\VBoxHeadless.exe"));
  RunningHelper unrelated(CopyHelper(temp, L"emulator\\" + UniqueExeName(L"VBoxSVC-not-")));
  ASSERT_TRUE(adb.ready && vm.ready && othersAdb.ready && besideVm.ready && unrelated.ready);

  // No registered folder, or a root: nothing is ended.
  EndEmulatorProcesses(L"");
  EndEmulatorProcesses(temp.Join(L"emulator").substr(0, 3));
  EXPECT_FALSE(adb.Ended() || vm.Ended());

  EndEmulatorProcesses(temp.Join(L"emulator\\"));
  EXPECT_TRUE(adb.EndsWithCodeZero());
  EXPECT_TRUE(vm.EndsWithCodeZero());
  EXPECT_FALSE(othersAdb.Ended());
  EXPECT_FALSE(besideVm.Ended());
  EXPECT_FALSE(unrelated.Ended());
}

// What an install or an uninstall ends when a file of the installation
// folder is held: the processes that run that very file (every one of them)
// or have it loaded, and nothing else: not a program of the same name in
// another folder or in a folder whose name only begins like the
// installation's, not another copy of the library.
TEST(ProcessControl, EndingByFileEndsOnlyWhatRunsOrLoadsThatVeryFile) {
  TempFolder temp;
  const std::wstring name = UniqueExeName(L"ZanticGC-");
  for (const wchar_t* folder : {L"product", L"elsewhere", L"product-old"})
    ASSERT_TRUE(CreateDirectoryW(temp.Join(folder).c_str(), nullptr));
  const std::wstring target = CopyHelper(temp, L"product\\" + name);
  const std::wstring dll = temp.Join(L"product\\Vistrel.dll");
  ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"\\corvane_test_module.dll").c_str(), dll.c_str(), FALSE));
  RunningHelper fromTarget(target);
  RunningHelper againFromTarget(target);
  RunningHelper sameNameElsewhere(CopyHelper(temp, L"elsewhere\\" + name));
  RunningHelper sameNameBeside(CopyHelper(temp, L"product-old\\" + name));
  RunningHelper loadingTheDll(CopyHelper(temp, UniqueExeName(L"host-")), dll);
  const std::wstring otherDll = temp.Join(L"elsewhere\\Vistrel.dll");
  ASSERT_TRUE(CopyFileW(dll.c_str(), otherDll.c_str(), FALSE));
  RunningHelper loadingAnotherCopy(CopyHelper(temp, UniqueExeName(L"host-")), otherDll);
  ASSERT_TRUE(fromTarget.ready && againFromTarget.ready && sameNameElsewhere.ready && sameNameBeside.ready &&
              loadingTheDll.ready && loadingAnotherCopy.ready);

  // Nothing that is not that file's full path, as written with backslashes.
  std::wstring forward = dll;
  for (auto& c : forward) c = c == L'\\' ? L'/' : c;
  const std::wstring notTheFile[] = {L"", temp.Join(L"product\\" + UniqueExeName(L"not-running-")), name,
                                     L"Vistrel.dll", forward, temp.Join(L"product")};
  for (const std::wstring& path : notTheFile) EXPECT_FALSE(EndProcessesUsingFile(path)) << Utf8(path);
  EXPECT_FALSE(fromTarget.Ended() || againFromTarget.Ended() || loadingTheDll.Ended());

  std::wstring upper = target;
  for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
  EXPECT_TRUE(EndProcessesUsingFile(upper));
  EXPECT_TRUE(fromTarget.EndsWithCodeZero());
  EXPECT_TRUE(againFromTarget.EndsWithCodeZero());
  EXPECT_TRUE(EndProcessesUsingFile(dll));
  EXPECT_TRUE(loadingTheDll.EndsWithCodeZero());
  EXPECT_FALSE(EndProcessesUsingFile(target)) << "none left";
  EXPECT_FALSE(sameNameElsewhere.Ended());
  EXPECT_FALSE(sameNameBeside.Ended());
  EXPECT_FALSE(loadingAnotherCopy.Ended());
}

// A window that counts the messages it receives and, at the third, ends the
// process the wait is for.
struct CountingWindow {
  static inline int received = 0;
  static inline HANDLE endOnThird = nullptr;
  static constexpr UINT kMessage = WM_APP + 1;
  HWND window = nullptr;

  CountingWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) CALLBACK -> LRESULT {
      if (message == kMessage && ++received == 3) TerminateProcess(endOnThird, 0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CorvaneWaitTest";
    RegisterClassW(&windowClass);
    window = CreateWindowW(L"CorvaneWaitTest", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  ~CountingWindow() { DestroyWindow(window); }
};

TEST(ProcessControl, WaitWithMessagesDispatchesTheWindowsMessagesUntilTheHandleIsSignalled) {
  TempFolder temp;
  RunningHelper helper(CopyHelper(temp, UniqueExeName(L"awaited-")));
  ASSERT_TRUE(helper.ready);
  CountingWindow counting;
  ASSERT_NE(counting.window, nullptr);
  CountingWindow::received = 0;
  CountingWindow::endOnThird = helper.process.get();

  // Three messages queued at once: each must be handled although only the
  // first one wakes the wait. Should they not be, the watchdog ends the wait.
  for (int i = 0; i < 3; ++i) PostMessageW(counting.window, CountingWindow::kMessage, 0, 0);
  UniqueHandle watchdog(CreateThread(
      nullptr, 0,
      [](void* process) WINAPI -> DWORD {
        if (WaitForSingleObject(process, kGenerousDeadline) == WAIT_TIMEOUT) {
          TerminateProcess(process, 5);
          return 1;
        }
        return 0;
      },
      helper.process.get(), 0, nullptr));

  WaitWithMessages(helper.process.get(), counting.window);
  EXPECT_TRUE(helper.Ended());
  EXPECT_EQ(CountingWindow::received, 3);
  WaitForSingleObject(watchdog.get(), INFINITE);
  DWORD watchdogFired = 0;
  GetExitCodeThread(watchdog.get(), &watchdogFired);
  EXPECT_EQ(watchdogFired, 0u);

  // An already signalled handle returns at once.
  WaitWithMessages(helper.process.get(), counting.window);
}

}  // namespace
