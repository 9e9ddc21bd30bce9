// Input routing with real mouse and keyboard input (SendInput) on a real
// window, and element timers with real WM_TIMER messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tree_test_support.h"

using namespace tree_testing;

namespace {

// Where the test window sits on the screen; the tests that move the pointer
// hold a lock so that no other test program moves it meanwhile.
constexpr int kLeft = 640, kTop = 560;

void SendMouse(DWORD flags, int x = 0, int y = 0, DWORD data = 0) { SendMouseInput(flags, x, y, data); }
void SendKey(WORD virtualKey, bool up) { SendKeyInput(virtualKey, up); }

class InputRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start outside the window so that every test sees a fresh pass.
    MoveOutside();
    ASSERT_TRUE(PumpUntil([] {
      POINT cursor{};
      GetCursorPos(&cursor);
      return cursor.x >= GetSystemMetrics(SM_CXSCREEN) - 10;
    }));
    ASSERT_TRUE(host_.CreateHost(kLeft, kTop, 300, 100, WS_EX_TOPMOST));
    a_ = Add("a", {10, 10, 80, 40});
    b_ = Add("b", {90, 10, 80, 40});  // a's right-hand neighbour
    c_ = Add("c", {180, 10, 80, 40});
    c_->SetEnabled(false);
    ShowWindow(host_.GetHwnd(), SW_SHOW);
    SetForegroundWindow(host_.GetHwnd());
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == host_.GetHwnd(); }));
    log_.clear();
  }

  Probe* Add(const char* name, const LayoutSpec& spec) {
    auto* probe = new Probe(name, &log_);
    probe->SetSpec(spec);
    UIObject::AddChild(probe, &host_);
    return probe;
  }

  // Client coordinates of the host.
  void MoveTo(int x, int y) { SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, kLeft + x, kTop + y); }
  // Near the bottom-right corner of the screen, away from the window.
  void MoveOutside() {
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, GetSystemMetrics(SM_CXSCREEN) - 5,
              GetSystemMetrics(SM_CYSCREEN) - 5);
  }

  bool Logged(const std::string& event) const { return std::find(log_.begin(), log_.end(), event) != log_.end(); }
  bool WaitFor(const std::string& event) {
    return PumpUntil([&] { return Logged(event); });
  }
  // The events of one element, in order.
  EventLog Of(const std::string& name) const {
    EventLog events;
    for (const auto& e : log_)
      if (e.compare(0, name.size() + 1, name + ":") == 0) events.push_back(e);
    return events;
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
  }

  EventLog log_;
  Probe host_{"host", &log_};
  Probe* a_ = nullptr;
  Probe* b_ = nullptr;
  Probe* c_ = nullptr;
};

TEST_F(InputRouting, EnterAndExitBetweenNeighboursAndOnLeavingTheWindow) {
  MoveTo(50, 30);
  ASSERT_TRUE(WaitFor("a:enter"));
  EXPECT_EQ(log_, (EventLog{"host:enter", "a:enter"}));
  EXPECT_TRUE(a_->IsHovered());
  EXPECT_EQ(host_.GetHoverChild(), a_);

  log_.clear();
  MoveTo(130, 30);
  ASSERT_TRUE(WaitFor("b:enter"));
  EXPECT_EQ(log_, (EventLog{"a:exit", "b:enter"})) << "straight from one button onto its neighbour";
  EXPECT_FALSE(a_->IsHovered());
  EXPECT_EQ(host_.DeepestHovered(), b_);

  log_.clear();
  MoveOutside();
  ASSERT_TRUE(WaitFor("host:default(WM_MOUSELEAVE)"));
  EXPECT_EQ(log_, (EventLog{"host:exit(-1,-1)", "b:exit(-1,-1)", "host:default(WM_MOUSELEAVE)"}));
  EXPECT_EQ(host_.GetHoverChild(), nullptr);
  EXPECT_FALSE(b_->IsHovered());

  // A new pass requests leave tracking again.
  log_.clear();
  MoveTo(200, 30);
  ASSERT_TRUE(WaitFor("c:enter")) << "a disabled element is still hovered";
  MoveOutside();
  ASSERT_TRUE(WaitFor("c:exit(-1,-1)"));
}

TEST_F(InputRouting, PressOnOneReleaseOnAnotherClicksTheSecond) {
  MoveTo(50, 30);
  ASSERT_TRUE(WaitFor("a:enter"));
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(WaitFor("a:press"));
  MoveTo(130, 30);
  ASSERT_TRUE(WaitFor("b:enter"));
  SendMouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(WaitFor("host:default(WM_LBUTTONUP)"));
  PumpPending();
  EXPECT_EQ(Of("a"), (EventLog{"a:enter", "a:focus-gained(null)", "a:press", "a:exit"}));
  EXPECT_EQ(Of("b"), (EventLog{"b:enter", "b:click"}));
  EXPECT_EQ(host_.GetFocusChild(), a_) << "the focus moves only on presses";
}

TEST_F(InputRouting, TheReleasePointDecidesTheClickWhenNoMoveCameBeforeIt) {
  // The release arrives with a point the last move did not show: on the
  // neighbour, then outside the window (the pointer left it while pressed).
  const struct {
    const char* label;
    LPARAM releasePoint;
    EventLog clicks;
  } cases[] = {
      {"released on the neighbour", MAKELPARAM(130, 30), {"b:click"}},
      {"released outside the window", MAKELPARAM(0xFFFB, 30), {}},
  };
  int x = 50;
  for (const auto& c : cases) {
    MoveTo(x++, 30);  // a real move each time, back onto the first button
    ASSERT_TRUE(PumpUntil([&] { return host_.DeepestHovered() == a_; })) << c.label;
    log_.clear();
    SendMessageW(host_.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
    SendMessageW(host_.GetHwnd(), WM_LBUTTONUP, 0, c.releasePoint);
    EventLog clicks;
    for (const auto& e : log_)  // the elements' clicks; the host's own is not in question here
      if (e.find(":click") != std::string::npos && e.compare(0, 5, "host:") != 0) clicks.push_back(e);
    EXPECT_EQ(clicks, c.clicks) << c.label;
    EXPECT_FALSE(a_->IsHovered()) << c.label;
  }
}

TEST_F(InputRouting, DisabledElementIsHoveredButGetsNoPressClickOrWheel) {
  Click(50, 30);
  ASSERT_TRUE(WaitFor("a:click"));
  ASSERT_EQ(host_.GetFocusChild(), a_);
  log_.clear();

  MoveTo(200, 30);
  ASSERT_TRUE(WaitFor("c:enter"));
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
  SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA));
  ASSERT_TRUE(WaitFor("host:default(WM_MOUSEWHEEL)"));
  EXPECT_EQ(Of("c"), (EventLog{"c:enter"}));
  EXPECT_TRUE(Logged("host:default(WM_LBUTTONDOWN)"));
  EXPECT_TRUE(Logged("host:default(WM_LBUTTONUP)"));
  EXPECT_FALSE(Logged("host:press"));
  EXPECT_FALSE(Logged("host:click"));
  EXPECT_EQ(host_.GetFocusChild(), a_) << "a press on a disabled element keeps the focus";
  EXPECT_EQ(Of("a"), (EventLog{"a:exit"}));
}

TEST_F(InputRouting, PressOnAnEmptyAreaTakesTheFocusAway) {
  Click(50, 30);
  ASSERT_TRUE(WaitFor("a:click"));
  Click(130, 30);
  ASSERT_TRUE(WaitFor("b:click"));
  EXPECT_TRUE(Logged("a:focus-lost(b)"));
  EXPECT_TRUE(Logged("b:focus-gained(a)"));
  log_.clear();

  Click(150, 80);
  ASSERT_TRUE(WaitFor("host:click"));
  EXPECT_EQ(log_, (EventLog{"b:exit", "host:default(WM_LBUTTONDOWN)", "b:focus-lost(null)", "host:press",
                            "host:default(WM_LBUTTONUP)", "host:click"}));
  EXPECT_EQ(host_.GetFocusChild(), nullptr);
}

TEST_F(InputRouting, KeysGoToTheFocusChildAfterDefaultProcessing) {
  // Without a focus child the host takes the keys itself.
  Click(150, 80);
  ASSERT_TRUE(WaitFor("host:click"));
  ASSERT_EQ(GetFocus(), host_.GetHwnd());
  log_.clear();
  SendKey('K', false);
  SendKey('K', true);
  ASSERT_TRUE(WaitFor("host:keyup(75)"));
  EXPECT_TRUE(Logged("host:keydown(75)"));
  EXPECT_TRUE(Logged("host:char(107)"));

  Click(50, 30);
  ASSERT_TRUE(WaitFor("a:click"));
  MoveOutside();  // keys follow the focus, not the pointer
  ASSERT_TRUE(WaitFor("a:exit(-1,-1)"));
  log_.clear();
  SendKey('K', false);
  SendKey('K', true);
  ASSERT_TRUE(WaitFor("a:keyup(75)"));
  EXPECT_EQ(log_, (EventLog{"a:keydown(75)", "a:char(107)", "host:default(WM_KEYUP)", "a:keyup(75)"}));
}

TEST_F(InputRouting, WheelReachesParentThenElementAsUnsignedDelta) {
  MoveTo(130, 30);
  ASSERT_TRUE(WaitFor("b:enter"));
  log_.clear();
  SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA));
  ASSERT_TRUE(WaitFor("host:default(WM_MOUSEWHEEL)"));
  // 65416 is -120 as an unsigned 16-bit value.
  EXPECT_EQ(log_, (EventLog{"host:wheel(65416,-120)", "b:wheel(65416,-120)", "host:default(WM_MOUSEWHEEL)"}));

  // Over an empty area only the host gets it.
  MoveTo(150, 80);
  ASSERT_TRUE(WaitFor("b:exit"));
  log_.clear();
  SendMouse(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA);
  ASSERT_TRUE(WaitFor("host:default(WM_MOUSEWHEEL)"));
  EXPECT_EQ(log_, (EventLog{"host:wheel(120,120)", "host:default(WM_MOUSEWHEEL)"}));
}

TEST_F(InputRouting, RightButtonsAndDoubleClicksReachTheHoveredElement) {
  MoveTo(130, 30);
  ASSERT_TRUE(WaitFor("b:enter"));
  SendMouse(MOUSEEVENTF_RIGHTDOWN);
  SendMouse(MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(WaitFor("b:rclick"));
  EXPECT_EQ(Of("host"), (EventLog{"host:enter", "host:rpress", "host:rclick"}));
  EXPECT_EQ(Of("b"), (EventLog{"b:enter", "b:rpress", "b:rclick"}));

  log_.clear();
  for (int i = 0; i < 2; ++i) {
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
  }
  ASSERT_TRUE(WaitFor("b:dblclick"));
  ASSERT_TRUE(PumpUntil([&] { return std::count(log_.begin(), log_.end(), "b:click") == 2; }));
  EXPECT_EQ(Of("b"), (EventLog{"b:focus-gained(null)", "b:press", "b:click", "b:dblclick", "b:click"}));

  // Over the disabled element nothing is handed on.
  MoveTo(200, 30);
  ASSERT_TRUE(WaitFor("c:enter"));
  SendMouse(MOUSEEVENTF_RIGHTDOWN);
  SendMouse(MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(WaitFor("host:rclick"));
  EXPECT_EQ(Of("c"), (EventLog{"c:enter"}));
}

TEST_F(InputRouting, CursorOfTheHoveredElementWhenItTakesInput) {
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  a_->SetCursor(hand);
  c_->SetCursor(hand);
  // The window asks for the cursor before it sees the move that changes the
  // hover chain, so each element is entered and then moved over once more.
  auto cursorOver = [&](int x, const char* enter, HCURSOR expected) {
    log_.clear();
    MoveTo(x, 30);
    if (!WaitFor(enter)) return false;
    MoveTo(x + 2, 31);
    return PumpUntil([&] { return GetCursor() == expected; });
  };
  EXPECT_TRUE(cursorOver(50, "a:enter", hand));
  EXPECT_TRUE(cursorOver(130, "b:enter", arrow)) << "b keeps the class cursor";
  EXPECT_TRUE(cursorOver(50, "a:enter", hand));
  EXPECT_TRUE(cursorOver(200, "c:enter", arrow)) << "a disabled element shows no cursor of its own";
}

class ElementTimers : public ::testing::Test {
 protected:
  bool Logged(const std::string& event) const { return std::find(log_.begin(), log_.end(), event) != log_.end(); }

  EventLog log_;
  Probe host_{"host", &log_};
};

TEST_F(ElementTimers, IdsCountFromOneAndReuseTheHighestFreedId) {
  ASSERT_TRUE(host_.CreateHost(20, 600, 60, 40));
  ShowWindow(host_.GetHwnd(), SW_SHOWNOACTIVATE);
  auto* a = new Probe("a", &log_);
  auto* b = new Probe("b", &log_);
  UIObject::AddChild(a, &host_);
  UIObject::AddChild(b, a);

  EXPECT_EQ(UIObject::SetTimer(a, 10, a), 1u);
  EXPECT_EQ(UIObject::SetTimer(b, 10, b), 2u) << "set through a grandchild on the same host";
  ASSERT_TRUE(PumpUntil([&] { return std::count(log_.begin(), log_.end(), "b:timer(2)") >= 2; }));
  EXPECT_TRUE(std::count(log_.begin(), log_.end(), "a:timer(1)") >= 1);

  EXPECT_TRUE(UIObject::KillTimer(b, 2));
  EXPECT_EQ(UIObject::SetTimer(a, 10, b), 2u) << "2 is free again";
  EXPECT_TRUE(UIObject::KillTimer(a, 1));
  EXPECT_EQ(UIObject::SetTimer(a, 10, a), 3u) << "one more than the largest running id";
  EXPECT_TRUE(UIObject::KillTimer(a, 2));
  EXPECT_TRUE(UIObject::KillTimer(a, 3));
  EXPECT_FALSE(UIObject::KillTimer(a, 3)) << "already gone";
  EXPECT_EQ(UIObject::SetTimer(a, 10, a), 1u) << "empty map starts again at 1";

  // A hidden host refuses to kill and leaves the timer running.
  ShowWindow(host_.GetHwnd(), SW_HIDE);
  EXPECT_FALSE(UIObject::KillTimer(a, 1));
  log_.clear();
  ASSERT_TRUE(PumpUntil([&] { return Logged("a:timer(1)"); }));
}

TEST_F(ElementTimers, TimersWithoutOwnerStopAndElementsWithoutHostGetNone) {
  Probe loose("loose", &log_);
  EXPECT_EQ(UIObject::SetTimer(&loose, 10, &loose), 0u);
  EXPECT_FALSE(UIObject::KillTimer(&loose, 1));

  ASSERT_TRUE(host_.CreateHost(20, 600, 60, 40));
  ShowWindow(host_.GetHwnd(), SW_SHOWNOACTIVATE);
  ::SetTimer(host_.GetHwnd(), 77, 10, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Logged("host:WM_TIMER(77)"); }));
  EXPECT_FALSE(::KillTimer(host_.GetHwnd(), 77)) << "the unknown timer was stopped on its first tick";
}

}  // namespace
