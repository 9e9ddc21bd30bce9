// The installer window in this process, on its real pages, skin and
// engines, driven by real clicks: what the finish page's button needs from
// the work is there as soon as the window has the done message, even while
// the worker's thread is still on its last steps.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <objbase.h>

#include "setup/engine/post_install.h"
#include "setup/package/package_config.h"
#include "setup/window/hubframe.h"
#include "sys/desktop_user_process.h"
#include "sys/json_text.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"
#include "tests/ui/control_test_support.h"

using namespace control_testing;
using namespace engine_testing;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;

namespace {

// The install button of the quick page and the finish page's "立即体验"
// share one place, in window coordinates.
constexpr int kButtonX = 265, kButtonY = 48 + 205;

// The worker's thread goes on after it has posted its done message, and a
// busy machine may hold it there for a while. Here it is held on purpose.
class HeldAfterDoneWindow : public CLHubframe {
 public:
  static constexpr DWORD kHoldMs = 4000;
  using CLHubframe::CLHubframe;
  void PostOperationDone() override {
    CLHubframe::PostOperationDone();
    Sleep(kHoldMs);
  }
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == OperationDoneMessage) doneArrived = true;
    return CLHubframe::DefaultProc(message, wParam, lParam);
  }
  bool doneArrived = false;
};

class InstallerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    tree_testing::EnsureWindowClass();
    MoveMouseAway();
    RemoveInstallationTraces(kProductDisplayName);
    // No statistics reports from here.
    SetEnvironmentVariableW(L"CORVANE_STATS_HOST", L"");
  }
  void TearDown() override {
    MoveMouseAway();
    RemoveInstallationTraces(kProductDisplayName);
    CoUninitialize();
  }
  // Shows the window as the program does and gives it the foreground.
  bool Show(CLHubframe& window) {
    if (!window.Create(nullptr, L"Corvane", CHWindow::kClassName, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU,
                       WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, nullptr)) {
      return false;
    }
    ShowWindow(window.GetHwnd(), SW_SHOW);
    return Focus(window.GetHwnd());
  }
  void ClickAt(HWND window, int x, int y) {
    RECT at{};
    GetWindowRect(window, &at);
    ASSERT_TRUE(PlayInput([&] { Click(at.left + x, at.top + y); }));
  }

  // The product: a program that records how it was started, as "lastrun"
  // with a switch. The package's path; `parsed` its configuration.
  std::wstring ProbePackage(Json::Value& parsed) {
    std::string probe;
    EXPECT_TRUE(ReadFileBytes(TestHelperProgram(), probe));
    const std::string config = "{\"lastrun\":\"probe.exe /started\",\"mode\":1}\n";
    const std::wstring package = temp.Join(L"setup.exe");
    EXPECT_TRUE(WriteInstaller(package, CorvaneProgram(), config, MakeZip({{"probe.exe", probe}})));
    EXPECT_TRUE(ParseJson(config, parsed));
    return package;
  }
  // Installs from the quick page and waits for the finish page.
  void InstallToTheFinishPage(HeldAfterDoneWindow& window) {
    ASSERT_TRUE(Show(window));
    ClickAt(window.GetHwnd(), kButtonX, kButtonY);  // "安 装"
    ASSERT_TRUE(PumpUntil([&] { return window.doneArrived; }, 60000)) << "the installation ends";
    ASSERT_TRUE(PathExists(folder + L"\\probe.exe"));
    PumpUntil([] { return false; }, 800);  // the slide to the finish page
  }

  TempFolder temp;
  const std::wstring folder = temp.Join(L"to") + L"\\Orvell\\ZanticGC";
};

TEST_F(InstallerWindowTest, TryNowStartsTheProductWhileTheWorkersThreadIsStillOnItsLastSteps) {
  Json::Value parsed;
  const std::wstring package = ProbePackage(parsed);
  const std::wstring record = folder + L"\\probe.exe.args";

  HeldAfterDoneWindow window(package, parsed, ReadPackageSettings(parsed), false, temp.Join(L"to"), L"");
  InstallToTheFinishPage(window);
  // The user's desktop shell: the product becomes its child, with the
  // signed-in user's rights instead of the installer's.
  UniqueHandle shell = StartShellStandIn();
  ASSERT_TRUE(shell);
  ClickAt(window.GetHwnd(), kButtonX, kButtonY);  // "立即体验"
  EXPECT_TRUE(PumpUntil([&] { return PathExists(record); }, HeldAfterDoneWindow::kHoldMs))
      << "the product starts from the click, before the worker's thread has ended";
  std::string arguments;
  if (ReadFileBytes(record, arguments)) {
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(arguments.data()), arguments.size() / 2), L"/started");
  }
  std::string parent;
  PumpUntil([&] { return ReadFileBytes(folder + L"\\probe.exe.parent", parent) && !parent.empty(); }, 5000);
  EXPECT_EQ(parent, std::to_string(GetProcessId(shell.get())));
  TerminateProcess(shell.get(), 0);
  WaitForSingleObject(shell.get(), 10000);
}

class StepLog : public IRunLog {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> steps;
  void Step(const std::wstring& step, const std::wstring& result) override { steps.emplace_back(step, result); }
  void FileFailed(FileAction, const std::wstring&, unsigned long) override {}
};

// A user who ends the desktop's shell before clicking "立即体验" must not get
// the product with the installer's administrator rights: without a shell it
// is not started, and the log says why. (The test desktop has no shell of
// its own; the installer here runs as this test program does, elevated
// under Wine's one account.)
TEST_F(InstallerWindowTest, TryNowWithoutADesktopShellStartsNothingAndTellsTheLog) {
  ASSERT_TRUE(RunsElevated()) << "the refusal is for an elevated installer";
  Json::Value parsed;
  const std::wstring package = ProbePackage(parsed);
  StepLog log;
  HeldAfterDoneWindow window(package, parsed, ReadPackageSettings(parsed), false, temp.Join(L"to"), L"", log);
  InstallToTheFinishPage(window);
  ASSERT_EQ(DesktopShellProcessId(), 0u);
  const auto productStep = [&log]() -> const std::pair<std::wstring, std::wstring>* {
    for (const auto& step : log.steps) {
      if (step.first.compare(0, 8, L"product ") == 0) return &step;
    }
    return nullptr;
  };
  ClickAt(window.GetHwnd(), kButtonX, kButtonY);  // "立即体验"
  ASSERT_TRUE(PumpUntil([&] { return productStep() != nullptr; }, 10000)) << "the click reaches the launch";
  EXPECT_EQ(productStep()->second, L"not started: there is no desktop shell to start it as the signed-in user");
  EXPECT_FALSE(PathExists(folder + L"\\probe.exe.args"));
}

}  // namespace
