// The installer window in this process, on its real pages, skin and
// engines, driven by real clicks: what the finish page's button needs from
// the work is there as soon as the window has the done message, even while
// the worker's thread is still on its last steps; and "重试" after a failure
// starts the next attempt's bar from nothing.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <objbase.h>

#include "setup/engine/post_install.h"
#include "setup/package/package_config.h"
#include "setup/window/installer_window.h"
#include "sys/json/json_text.h"
#include "sys/security/desktop_user_process.h"
#include "tests/common/test_support.h"
#include "tests/setup/engine/engine_fixtures.h"
#include "tests/ui/control_test_support.h"
#include "ui/controls/button.h"
#include "ui/controls/pane.h"
#include "ui/controls/progress.h"

using namespace control_testing;
using namespace engine_testing;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;

namespace {

// The install button of the quick page, the finish page's "立即体验" and the
// failure page's "重试" share one place, in window coordinates.
constexpr int kButtonX = 265, kButtonY = 48 + 205;
constexpr int kPageTop = 48, kPageHeight = 300;
// Far more than any wait here takes on a loaded machine.
constexpr DWORD kPatienceMs = 60000;

// The window's one shown page, once it is at its place and takes clicks (a
// slide disables both of its pages until its last step, and only then shows
// the incoming one); null while a slide runs.
UIObject* ShownPage(CLHubframe& window) {
  UIObject* shown = nullptr;
  for (UIObject* child : window.GetChildren()) {
    const RECT& r = child->GetRect();
    if (!dynamic_cast<UIPane*>(child) || !child->IsVisible() || r.bottom - r.top != kPageHeight) continue;
    if (shown) return nullptr;
    shown = child;
  }
  const bool placed = shown && shown->IsEnabled() && shown->GetRect().left == 0 && shown->GetRect().top == kPageTop;
  return placed ? shown : nullptr;
}

// The first element below `root` of the kind `T`.
template <typename T>
T* FindElement(UIObject* root) {
  for (UIObject* child : root->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child)) return found;
    if (T* below = FindElement<T>(child)) return below;
  }
  return nullptr;
}

// The finish and the failure page hold a button; the progress page none.
bool HoldsAButton(UIObject* page) { return page && FindElement<UIButton>(page) != nullptr; }

// Notes the messages that end the work, and what the bar holds as the
// window has handled each click.
class NotingWindow : public CLHubframe {
 public:
  using CLHubframe::CLHubframe;
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == OperationDoneMessage) doneArrived = true;
    if (message == OperationFailedMessage) ++failures;
    return CLHubframe::DefaultProc(message, wParam, lParam);
  }
  LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CLHubframe::OnChildNotify(sender, message, wParam, lParam);
    const UIProgress* bar = FindElement<UIProgress>(this);
    clicks.push_back({sender, bar ? bar->GetPosition() : -1});
    return result;
  }
  struct Click {
    UIObject* sender;
    int barPosition;
  };
  bool doneArrived = false;
  int failures = 0;
  std::vector<Click> clicks;
};

// The worker's thread goes on after it has posted its done message, and a
// busy machine may hold it there for a while. Here it is held on purpose,
// until the test lets it go.
class HeldAfterDoneWindow : public NotingWindow {
 public:
  using NotingWindow::NotingWindow;
  ~HeldAfterDoneWindow() override { LetTheWorkerGo(); }
  void PostOperationDone() override {
    NotingWindow::PostOperationDone();
    // Not for ever: a failed test does not leave the thread behind.
    if (WaitForSingleObject(letGo_.get(), 10 * kPatienceMs) != WAIT_OBJECT_0) heldPastItsTime = true;
  }
  void LetTheWorkerGo() { SetEvent(letGo_.get()); }
  volatile bool heldPastItsTime = false;

 private:
  UniqueHandle letGo_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// The visible message box of this process; null while there is none.
HWND ShownMessageBox() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND window, LPARAM data) WINAPI -> BOOL {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (owner != GetCurrentProcessId() || !IsWindowVisible(window) || wcscmp(name, L"#32770") != 0) return TRUE;
        reinterpret_cast<Search*>(data)->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring MessageBoxText(HWND box) {
  wchar_t text[256] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 256);  // the static control of a message box's text
  return text;
}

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
    UIObject* quickPage = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (quickPage = ShownPage(window)) != nullptr; }, kPatienceMs));
    ClickAt(window.GetHwnd(), kButtonX, kButtonY);  // "安 装"
    ASSERT_TRUE(PumpUntil([&] { return window.doneArrived; }, kPatienceMs)) << "the installation ends";
    ASSERT_TRUE(PathExists(folder + L"\\probe.exe"));
    ASSERT_TRUE(PumpUntil([&] {
      UIObject* page = ShownPage(window);
      return page != quickPage && HoldsAButton(page);
    }, kPatienceMs)) << "the window slides to the finish page";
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
  // The probe writes how it was started, then who started it.
  std::string arguments, parent;
  EXPECT_TRUE(PumpUntil([&] { return ReadFileBytes(record, arguments) && !arguments.empty(); }, kPatienceMs))
      << "the product starts from the click";
  EXPECT_FALSE(window.heldPastItsTime) << "before the worker's thread has ended";
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(arguments.data()), arguments.size() / 2), L"/started");
  PumpUntil([&] { return ReadFileBytes(folder + L"\\probe.exe.parent", parent) && !parent.empty(); }, kPatienceMs);
  EXPECT_EQ(parent, std::to_string(GetProcessId(shell.get())));
  window.LetTheWorkerGo();
  TerminateProcess(shell.get(), 0);
  WaitForSingleObject(shell.get(), kPatienceMs);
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
  ASSERT_TRUE(PumpUntil([&] { return productStep() != nullptr; }, kPatienceMs)) << "the click reaches the launch";
  EXPECT_EQ(productStep()->second, L"not started: there is no desktop shell to start it as the signed-in user");
  EXPECT_FALSE(PathExists(folder + L"\\probe.exe.args"));
}

// After a failed installation the progress timer goes on towards the failed
// attempt's target; "重试" and the install button start the next attempt's
// bar from nothing all the same. The bar's position is read as the window
// has handled the install button's click, before any timer tick can move it.
TEST_F(InstallerWindowTest, RetryStartsTheNextAttemptsBarFromNothing) {
  // An archive whose directory has lost its end record: the install fails at
  // its package check (error code 8), at the check's target of 50.
  std::string archive = MakeZip({{"probe.exe", "x"}});
  const size_t end = archive.rfind("PK\x05\x06");
  ASSERT_NE(end, std::string::npos);
  archive.replace(end, 4, 4, '\0');
  const std::string config = "{\"lastrun\":\"probe.exe\",\"mode\":1}\n";
  Json::Value parsed;
  ASSERT_TRUE(ParseJson(config, parsed));
  const std::wstring package = temp.Join(L"damaged-setup.exe");
  ASSERT_TRUE(WriteInstaller(package, CorvaneProgram(), config, archive));
  NotingWindow window(package, parsed, ReadPackageSettings(parsed), false, temp.Join(L"to"), L"");
  ASSERT_TRUE(Show(window));
  UIObject* quickPage = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (quickPage = ShownPage(window)) != nullptr; }, kPatienceMs));
  UIProgress* bar = FindElement<UIProgress>(&window);
  ASSERT_NE(bar, nullptr);
  const auto answerTheFailure = [&](int failures) {
    HWND box = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (box = ShownMessageBox()) != nullptr; }, kPatienceMs)) << "the failure's box";
    EXPECT_EQ(MessageBoxText(box), L"解压失败, 请清理磁盘后重新安装");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] {
      UIObject* page = ShownPage(window);
      return window.failures == failures && page != quickPage && HoldsAButton(page);
    }, kPatienceMs)) << "the window slides to the failure page";
  };

  ClickAt(window.GetHwnd(), kButtonX, kButtonY);  // "安 装"
  answerTheFailure(1);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetPosition() == 50; }, kPatienceMs))
      << "the failed attempt's bar goes on to its target (it stands at " << bar->GetPosition() << ")";
  ClickAt(window.GetHwnd(), kButtonX, kButtonY);  // "重试"
  ASSERT_TRUE(PumpUntil([&] { return ShownPage(window) == quickPage; }, kPatienceMs)) << "back on the quick page";
  window.clicks.clear();
  ClickAt(window.GetHwnd(), kButtonX, kButtonY);  // "安 装"
  const NotingWindow::Click* install = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& click : window.clicks) {
      if (click.sender->GetParent() == quickPage) install = &click;
    }
    return install != nullptr;
  }, kPatienceMs)) << "the install button's click";
  EXPECT_EQ(install->barPosition, 0) << "the next attempt's bar starts from nothing";
  answerTheFailure(2);
}

}  // namespace
