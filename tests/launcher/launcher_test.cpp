// The real ZanticGC.exe with the real product libraries beside it: start-up
// order, crash reporter, display names, single instance and exit codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/launcher/launcher_harness.h"

using namespace launcher_test;
using testing_support::Utf8;

namespace {

// One minute, passed to each wait for a launcher to end, so that a launcher that hangs gives a
// failed check and not a stalled run.
constexpr DWORD kExitTimeoutMs = 60000;

// Each test starts from the standard edition.
class LauncherTest : public ::testing::Test {
 protected:
  // The launcher is a separate process, so the theme has to be set outside the test's own memory
  // and would outlast a test. Clearing it beforehand removes what an aborted run left. Clearing it
  // afterwards also works when an ASSERT left the body early, since TearDown still runs then.
  void SetUp() override { SetTheme(nullptr); }
  void TearDown() override { SetTheme(nullptr); }
};

// Closes the main window as the user would and waits for the launcher to end.
DWORD CloseAndWait(LauncherProcess& launcher, HWND window) {
  // Posted and not sent, so the message goes through the launcher's own message loop and this call
  // does not wait for the window to handle it.
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD exitCode = 0xDEAD;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns the
  // exit code. The starting value 0xDEAD differs from the 0 that callers expect.
  EXPECT_TRUE(launcher.WaitForExit(kExitTimeoutMs, exitCode)) << "the launcher did not end";
  return exitCode;
}

// A named mutex exists as long as some process has a handle to it. The handle opened here must
// therefore be closed at once: kept open, it would make later checks find the mutex after the
// launcher has ended, and the next launcher would take itself for a second instance.
bool MutexExists() {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutex);
  if (!mutex) return false;
  CloseHandle(mutex);
  return true;
}

// Puts each item on its own line, so that gtest can show a mismatch between two lists as a
// line-by-line difference. The line ends also keep items apart: {"a", "b"} and {"ab"} give
// different texts.
std::string Joined(const std::vector<std::wstring>& items) {
  std::wstring text;
  for (const auto& item : items) text += item + L"\n";
  return Utf8(text);
}

}  // namespace

// Compares the full list of the launcher's calls, so an extra, missing or moved call fails the
// test. The trace is read after the process has ended because the exit sequence belongs to the
// list. Adding a traced call to the launcher means adding it here at the same place.
TEST_F(LauncherTest, FirstStartAndExitCallTheLibrariesInOrder) {
  ProgramFolder folder;
  LauncherProcess launcher(folder);
  ASSERT_TRUE(launcher.started());
  HWND window = launcher.WaitForMainWindow(kStandardName);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(MutexExists()) << "the running launcher holds the instance mutex";

  EXPECT_EQ(CloseAndWait(launcher, window), 0u);
  // Windows closes the handles of an ended process and removes the mutex with its last handle, so
  // the name must be gone by now.
  EXPECT_FALSE(MutexExists());

  // The trace belongs to the folder, and more than one launcher can run from it, as the
  // second-start test does. Filtering by process id leaves the calls of this one.
  std::vector<TraceCall> calls = CallsOf(folder.ReadTrace(), launcher.processId());
  const std::vector<std::wstring> expected = {
      L"GetApp", L"CHApp::InitApplication", L"AysncTask::InitAsyncSystem", L"InitXThread",
      L"CHiFile::GetModuleFolder", L"CXFileLoader::GetSingleton", L"CXFileLoader::Init", L"CCommFunc::GetGCTheme",
      L"InitCefInstance", L"CHiFile::GetModuleFolder", L"Hubframe.dll attached", L"CHUtil::GetFileVersion",
      L"CreateHubframe",
      // Inside the game-center module.
      L"GetApp", L"CCommFunc::GetGCTheme", L"CGameCenter::Create", L"CGameCenter::OnClose",
      // The exit sequence.
      L"CGameCenter::~CGameCenter", L"UnInitXThread", L"ShutDownCefInstance"};
  EXPECT_EQ(Joined(OperationsOf(calls)), Joined(expected));

  const TraceCall* init = FindCall(calls, L"CXFileLoader::Init");
  ASSERT_NE(init, nullptr);
  // Guards the plain indexing below. Elsewhere arguments are read with at(), which throws on a
  // short list, and gtest reports that as a failure.
  ASSERT_GE(init->arguments.size(), 3u);
  // Compared as text, not as a file location, so the forward slash before res.data has to match
  // too.
  EXPECT_EQ(Utf8(init->arguments[0]), Utf8(folder.Path() + L"/res.data"));
  EXPECT_EQ(init->arguments[1], L"1");
  EXPECT_EQ(init->arguments[2], L"0");

  const TraceCall* version = FindCall(calls, L"CHUtil::GetFileVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(Utf8(version->arguments.at(0)), Utf8(folder.LauncherPath()));

  const TraceCall* create = FindCall(calls, L"CreateHubframe");
  ASSERT_NE(create, nullptr);
  // The second and third values also stand in the version block as PrivateBuild and FileVersion,
  // which resources_test.cpp checks. A new version number has to change in both tests.
  EXPECT_EQ(create->arguments, (std::vector<std::wstring>{L"30", L"2026", L"2.0.2.6"}));

  const TraceCall* application = FindCall(calls, L"CHApp::InitApplication");
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->arguments.at(0), L"1") << "the instance handle is passed on";
  EXPECT_EQ(application->arguments.at(1), L"0") << "there is no previous instance handle";
}

TEST_F(LauncherTest, EveryRetrievedMessageIsFollowedByCefRun) {
  ProgramFolder folder;
  LauncherProcess launcher(folder);
  HWND window = launcher.WaitForMainWindow(kStandardName);
  ASSERT_NE(window, nullptr);
  // Some messages that the loop must retrieve.
  for (int i = 0; i < 5; ++i) PostMessageW(window, WM_NULL, 0, 0);
  EXPECT_EQ(CloseAndWait(launcher, window), 0u);

  // Between the two, the dispatched message may run the window's own code.
  int messages = 0;
  // True between a PreTranslateMessage and the CefRun that must follow it. The order message, run,
  // message, run passes; two messages in a row fail at the second message, and two runs in a row
  // fail at the second run. Other calls leave the flag alone.
  bool expectCefRun = false;
  for (const TraceCall& call : folder.ReadTrace()) {
    if (call.processId != launcher.processId()) continue;
    if (call.operation == L"CHApp::PreTranslateMessage") {
      EXPECT_FALSE(expectCefRun) << "no CefRun after message " << messages;
      ++messages;
      expectCefRun = true;
    } else if (call.operation == L"CHApp::CefRun") {
      EXPECT_TRUE(expectCefRun) << "CefRun without a message after message " << messages;
      expectCefRun = false;
    }
  }
  // The last message retrieved before the loop ended needs its CefRun as well.
  EXPECT_FALSE(expectCefRun);
  // Five WM_NULL and one WM_CLOSE make six. It is a lower bound because the window also receives
  // messages that the test did not post.
  EXPECT_GE(messages, 6) << "the posted messages and WM_CLOSE pass through PreTranslateMessage";
}

TEST_F(LauncherTest, CrashReporterIsArmedOnlyWhenBugreportExists) {
  for (bool withReporter : {true, false}) {
    SCOPED_TRACE(withReporter ? "with bugreport.exe" : "without bugreport.exe");
    ProgramFolder folder(ProgramFolder::Hubframe::Real, withReporter);
    LauncherProcess launcher(folder);
    HWND window = launcher.WaitForMainWindow(kStandardName);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CloseAndWait(launcher, window), 0u);

    std::vector<TraceCall> calls = CallsOf(folder.ReadTrace(), launcher.processId());
    const TraceCall* report = FindCall(calls, L"OvBugReport::InitBugReport");
    if (!withReporter) {
      EXPECT_EQ(report, nullptr);
      // Without the reporter there is no recorded call to inspect, and the code below would follow
      // a null pointer.
      continue;
    }
    ASSERT_NE(report, nullptr);
    const std::vector<std::wstring> expected = {
        kStandardName, kStandardName, folder.LauncherPath(), L"ZanticGC.exe", L"2", L"0", L"2", L"6", L"2957", L"1",
        L"1", L"1", L"1", std::to_wstring(GetSystemDefaultUILanguage()), L"0"};
    EXPECT_EQ(Joined(report->arguments), Joined(expected));
    // Armed after the theme is known and before the browser runtime starts.
    auto operations = OperationsOf(calls);
    // Gives the position of the first call with that name. This matters for CCommFunc::GetGCTheme,
    // which is called a second time inside the game-center module, after InitCefInstance.
    auto at = [&](const wchar_t* name) { return std::find(operations.begin(), operations.end(), name); };
    EXPECT_LT(at(L"CCommFunc::GetGCTheme"), at(L"OvBugReport::InitBugReport"));
    EXPECT_LT(at(L"OvBugReport::InitBugReport"), at(L"InitCefInstance"));
  }
}

// The theme must match exactly: "kestrel" selects its edition, while "Kestrel" and "kestrel " with
// a trailing blank fall back to the standard name. Each case starts a new launcher and expects the
// same name in the window title and in the first two crash reporter arguments.
TEST_F(LauncherTest, DisplayNameFollowsTheEditionTheme) {
  const struct {
    const wchar_t* theme;  // null: no theme recorded
    const wchar_t* name;
  } cases[] = {
      {nullptr, kStandardName},
      {L"default", kStandardName},
      {L"", kStandardName},
      {L"quenby", L"Quenby手游模拟器"},
      {L"tallis", L"Tallis手游助手"},
      {L"kestrel", L"Kestrel手游助手"},
      {L"5m5m", L"5m5m模拟器"},
      {L"Kestrel", kStandardName},
      {L"kestrel ", kStandardName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme ? Utf8(c.theme) : "(none)");
    SetTheme(c.theme);
    // The crash reporter is included because its recorded arguments are the second place where the
    // name is checked.
    ProgramFolder folder(ProgramFolder::Hubframe::Real, true);
    LauncherProcess launcher(folder);
    HWND window = launcher.WaitForMainWindow(c.name);
    ASSERT_NE(window, nullptr) << "no main window titled " << Utf8(c.name);
    // Looks the window up by class and title together, the pair by which a second start recognises
    // the running instance.
    EXPECT_EQ(FindWindowW(L"CHWindow", c.name), window);
    EXPECT_EQ(CloseAndWait(launcher, window), 0u);

    std::vector<TraceCall> calls = CallsOf(folder.ReadTrace(), launcher.processId());
    const TraceCall* report = FindCall(calls, L"OvBugReport::InitBugReport");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(Utf8(report->arguments.at(0)), Utf8(c.name));
    EXPECT_EQ(Utf8(report->arguments.at(1)), Utf8(c.name));
  }
}

namespace {

// A plain top-level window of the test, to cover the launcher's window or to
// play a full-screen program.
class TestWindow {
 public:
  TestWindow(DWORD style, const RECT& rect) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"LauncherTestWindow";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"test window", style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
  }
  ~TestWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }
  // Whether it has come to the front: it is the foreground window.
  bool InFront() const {
    return WaitUntil([&] { return GetForegroundWindow() == window_; });
  }

 private:
  HWND window_ = nullptr;
};

// True when `upper` comes before `lower` in the z-order of top-level windows.
bool IsAbove(HWND upper, HWND lower) {
  // Walks from the topmost window downwards, so whichever of the two is met first decides. If
  // neither is found, the answer is false.
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    if (window == upper) return true;
    if (window == lower) return false;
  }
  return false;
}

bool IsTopmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace

TEST_F(LauncherTest, SecondStartBringsTheRunningWindowForwardAndEnds) {
  enum class State { Minimised, Hidden, Covered, CoveredByFullScreen };
  const struct {
    State state;
    const char* label;
  } cases[] = {
      {State::Minimised, "minimised window is restored"},
      {State::Hidden, "hidden window is shown"},
      {State::Covered, "covered window is raised, not topmost"},
      {State::CoveredByFullScreen, "window is left alone while a program runs full-screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ProgramFolder folder(ProgramFolder::Hubframe::Real, true);
    LauncherProcess first(folder);
    HWND window = first.WaitForMainWindow(kStandardName);
    ASSERT_NE(window, nullptr);

    RECT rect{};
    GetWindowRect(window, &rect);
    std::unique_ptr<TestWindow> cover;
    switch (c.state) {
      case State::Minimised:
        ShowWindow(window, SW_MINIMIZE);
        ASSERT_TRUE(WaitUntil([&] { return IsIconic(window) != 0; }));
        break;
      case State::Hidden:
        ShowWindow(window, SW_HIDE);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }));
        break;
      case State::Covered:
        cover = std::make_unique<TestWindow>(WS_POPUP | WS_VISIBLE, rect);
        ASSERT_TRUE(cover->InFront());
        ASSERT_TRUE(IsAbove(cover->get(), window));
        break;
      case State::CoveredByFullScreen: {
        RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        cover = std::make_unique<TestWindow>(WS_POPUP | WS_VISIBLE, screen);
        ASSERT_TRUE(cover->InFront());
        ASSERT_TRUE(IsAbove(cover->get(), window));
        break;
      }
    }

    LauncherProcess second(folder);
    ASSERT_TRUE(second.started());
    DWORD exitCode = 0xDEAD;
    ASSERT_TRUE(second.WaitForExit(kExitTimeoutMs, exitCode));
    EXPECT_EQ(exitCode, 0u);

    switch (c.state) {
      case State::Minimised:
        EXPECT_TRUE(WaitUntil([&] { return !IsIconic(window) && IsWindowVisible(window); }));
        break;
      case State::Hidden:
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != 0; }));
        break;
      case State::Covered:
        EXPECT_TRUE(WaitUntil([&] { return IsAbove(window, cover->get()); }));
        EXPECT_FALSE(IsTopmost(window));
        break;
      case State::CoveredByFullScreen:
        // What the second instance does to another program's window is done
        // when its calls return (they are sent to that window's thread and
        // waited for): once it has ended, it has done all it would.
        EXPECT_TRUE(IsAbove(cover->get(), window));
        EXPECT_FALSE(IsTopmost(window));
        break;
    }

    std::vector<TraceCall> calls = CallsOf(folder.ReadTrace(), second.processId());
    const std::vector<std::wstring> expected = {
        L"GetApp", L"CHApp::InitApplication", L"AysncTask::InitAsyncSystem", L"InitXThread",
        L"CHiFile::GetModuleFolder", L"CXFileLoader::GetSingleton", L"CXFileLoader::Init",
        L"CCommFunc::GetGCTheme", L"OvBugReport::InitBugReport", L"CHUtilEx::HasFullScreenRuning",
        L"UnInitXThread"};
    EXPECT_EQ(Joined(OperationsOf(calls)), Joined(expected)) << "no browser runtime, no Hubframe.dll";
    const TraceCall* fullScreen = FindCall(calls, L"CHUtilEx::HasFullScreenRuning");
    ASSERT_NE(fullScreen, nullptr);
    EXPECT_EQ(fullScreen->arguments.at(0), c.state == State::CoveredByFullScreen ? L"1" : L"0");

    cover.reset();
    ASSERT_TRUE(IsWindow(window)) << "the first instance still runs";
    EXPECT_EQ(CloseAndWait(first, window), 0u);
  }
}

TEST_F(LauncherTest, SecondStartWithoutAWindowToActivateEndsSilently) {
  // The mutex is held but no "CHWindow" carries the display name (as while
  // the first instance is still starting).
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  ASSERT_NE(mutex, nullptr);
  ProgramFolder folder;
  LauncherProcess second(folder);
  DWORD exitCode = 0xDEAD;
  ASSERT_TRUE(second.WaitForExit(kExitTimeoutMs, exitCode));
  // Closed only after the launcher has ended. Closing it earlier would remove the mutex, and the
  // launcher could start as a first instance and stay open.
  CloseHandle(mutex);
  EXPECT_EQ(exitCode, 0u);

  auto operations = OperationsOf(CallsOf(folder.ReadTrace(), second.processId()));
  // The full-screen question is asked only once a window to activate has been found, so here it
  // must be absent.
  EXPECT_EQ(std::count(operations.begin(), operations.end(), L"CHUtilEx::HasFullScreenRuning"), 0);
  EXPECT_EQ(std::count(operations.begin(), operations.end(), L"InitCefInstance"), 0);
  ASSERT_FALSE(operations.empty());
  EXPECT_EQ(Utf8(operations.back()), "UnInitXThread");
}

TEST_F(LauncherTest, UnusableHubframeEndsTheLauncherSilently) {
  const struct {
    ProgramFolder::Hubframe hubframe;
    const char* label;
    const wchar_t* lastStep;  // the launcher's last call before it releases the libraries
  } cases[] = {
      {ProgramFolder::Hubframe::Missing, "missing", L"CHiFile::GetModuleFolder"},
      {ProgramFolder::Hubframe::WithoutExport, "without the export", L"CHiFile::GetModuleFolder"},
      {ProgramFolder::Hubframe::CreatesNothing, "creating no object", L"CHUtil::GetFileVersion"},
  };
  // The last step shows how far each launcher got: without a usable module or export it stops
  // after asking for the folder, while the module that creates nothing is reached after the
  // version has been read. ShutDownCefInstance is expected each time because the browser runtime
  // starts before Hubframe.dll is loaded.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ProgramFolder folder(c.hubframe);
    LauncherProcess launcher(folder);
    DWORD exitCode = 0xDEAD;
    // A message box would keep the process alive past the deadline.
    ASSERT_TRUE(launcher.WaitForExit(kExitTimeoutMs, exitCode));
    EXPECT_EQ(exitCode, 0u);

    auto operations = OperationsOf(CallsOf(folder.ReadTrace(), launcher.processId()));
    // The libraries are still released in order.
    const std::vector<std::wstring> tail = {c.lastStep, L"UnInitXThread", L"ShutDownCefInstance"};
    // Keeps end() minus three inside the list. Only the last three calls are compared; with eleven
    // calls these would be the ones at positions 8 to 10.
    ASSERT_GE(operations.size(), tail.size());
    EXPECT_EQ(Joined(std::vector<std::wstring>(operations.end() - tail.size(), operations.end())), Joined(tail));
    EXPECT_FALSE(MutexExists());
  }
}

TEST_F(LauncherTest, QuitMessageEndsWithExitCodeZeroWhateverItCarries) {
  for (WPARAM code : {WPARAM(7), WPARAM(0xFFFFFFFF)}) {
    SCOPED_TRACE(code);
    ProgramFolder folder;
    LauncherProcess launcher(folder);
    HWND window = launcher.WaitForMainWindow(kStandardName);
    ASSERT_NE(window, nullptr);
    // WM_QUIT belongs to a thread and not to a window, so it is posted to the thread that owns the
    // main window and runs its message loop.
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    ASSERT_TRUE(PostThreadMessageW(thread, WM_QUIT, code, 0));
    DWORD exitCode = 0xDEAD;
    ASSERT_TRUE(launcher.WaitForExit(kExitTimeoutMs, exitCode));
    // A message loop commonly returns the value carried by WM_QUIT as the exit code. The launcher
    // must not pass on 7 or 0xFFFFFFFF.
    EXPECT_EQ(exitCode, 0u);

    auto operations = OperationsOf(CallsOf(folder.ReadTrace(), launcher.processId()));
    // The window was never asked to close here, yet the game-center object must still be destroyed
    // before the libraries are released.
    const std::vector<std::wstring> tail = {L"CGameCenter::~CGameCenter", L"UnInitXThread", L"ShutDownCefInstance"};
    ASSERT_GE(operations.size(), tail.size());
    EXPECT_EQ(Joined(std::vector<std::wstring>(operations.end() - tail.size(), operations.end())), Joined(tail));
  }
}
