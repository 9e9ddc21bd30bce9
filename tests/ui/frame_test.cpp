// The frame window with the shipped skin and its four drop shadows, on real
// windows: the title band drags the window (also through the title label)
// but not through the close button, the close button sends SC_CLOSE, and the
// shadows surround the frame and follow its moves.

#include <gtest/gtest.h>

#include "control_test_support.h"
#include "ui/controls/button.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/control_kinds.h"
#include "ui/controls/label.h"
#include "ui/frame/frame_window.h"
#include "ui/frame/shadow_window.h"

using namespace control_testing;

namespace {

// The frame's size. Several expected values below are written as plain numbers that follow from
// it, such as 527 and 347, and must change along with it.
constexpr int kWidth = 528, kHeight = 348;

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// A frame as the installer makes one: a popup of 528 × 348 with a title
// label, its shadows placed from its own WM_WINDOWPOSCHANGING.
class TestFrame : public UIFrameWindow {
 public:
  // Runs before the base class is destroyed. Slots that were never filled are null, which delete
  // accepts, so a setup that stopped halfway is cleaned up too.
  ~TestFrame() override {
    for (CLShadwWnd*& shadow : shadows) delete shadow;
  }
  // The message comes before the window has moved and carries the place it is about to take, so
  // the shadows are placed from lParam and not from the window's current rectangle.
  LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam) override {
    PlaceShadows(hwnd_, reinterpret_cast<const WINDOWPOS*>(lParam), shadows);
    return UIFrameWindow::OnWindowPosChanging(wParam, lParam);
  }
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam) override {
    // The system uses the low four bits of the command itself, so they must be masked off before
    // comparing. A caption drag, for example, comes as 0xF012 and is recorded as 0xF010, SC_MOVE.
    sysCommands.push_back(wParam & 0xFFF0);
    if ((wParam & 0xFFF0) == SC_CLOSE) return 0;  // the test closes the window itself
    return UIFrameWindow::OnSysCommand(wParam, lParam);
  }
  // Index i holds side i + 1, in the order left, top, right, bottom.
  CLShadwWnd* shadows[4] = {};
  std::vector<WPARAM> sysCommands;
};

class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skin_ = new UIResource;
    // The result is kept and asserted in SetUp, so a skin that failed to load stops each test
    // there with a message.
    loaded_ = LoadShippedSkin(*skin_);
    SetDefaultSkin(skin_);
  }
  static void TearDownTestSuite() {
    // The default is cleared first, so that it does not point to a deleted skin.
    SetDefaultSkin(nullptr);
    delete skin_;
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_) << "the skin of Corvane.exe";
    MoveMouseAway();
    tree_testing::EnsureWindowClass();
    // WS_CAPTION is passed in deliberately: the first test checks that the frame has taken the
    // caption bits away again.
    ASSERT_TRUE(frame_.Create(nullptr, L"frame test", CHWindow::kClassName, WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION,
                              0, 100, 100, kWidth, kHeight, nullptr));
    frame_.ApplySkin(skin_, "MainWindow", nullptr);
    title_ = static_cast<UILabel*>(CreateControl(kKindLabel, skin_, &frame_, "MainWindow/title", nullptr));
    // The label fills the height of the title band from x 13 to 213. The points at x 50 and 60 in
    // the tests below therefore lie on it.
    title_->SetBounds(13, 0, 200, 40);
    title_->SetText(L"Zantic");
    for (int side = 1; side <= 4; ++side) {
      // Stored before CreateShadow is asserted, so the frame's destructor deletes it even when the
      // creation fails.
      frame_.shadows[side - 1] = new CLShadwWnd(side);
      ASSERT_TRUE(CreateShadow(frame_.GetHwnd(), frame_.shadows[side - 1]));
    }
    // The window already has this place. The call sends it a position message now that the shadows
    // exist, which gives them their places.
    MoveWindow(frame_.GetHwnd(), 100, 100, kWidth, kHeight, FALSE);
    ShowWindow(frame_.GetHwnd(), SW_SHOW);
    ASSERT_TRUE(Focus(frame_.GetHwnd()));
  }
  void TearDown() override { MoveMouseAway(); }

  RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  LRESULT HitTest(int x, int y) {
    RECT r = ScreenRect(frame_.GetHwnd());
    return SendMessageW(frame_.GetHwnd(), WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
  }
  // Presses at a client point, drags by (dx, dy) and releases, and waits
  // until the window has handled it all (the move loop has ended, when there
  // was one). For a drag that moves the window, the release waits until the
  // system's move loop has taken the last move: the loop ends at the
  // release, and on a busy machine it may not have caught up with the
  // pointer yet.
  void Drag(int x, int y, int dx, int dy, bool moves = true) {
    // The system's move loop runs inside the press: the input comes from
    // another thread.
    const RECT r = ScreenRect(frame_.GetHwnd());
    const HWND window = frame_.GetHwnd();
    ASSERT_TRUE(PlayInput([&] {
      MoveMouse(r.left + x, r.top + y);
      LeftDown();
      for (int step = 1; step <= 4; ++step) MoveMouse(r.left + x + dx * step / 4, r.top + y + dy * step / 4);
      if (moves) {
        const int toX = r.left + x + dx, toY = r.top + y + dy;
        int polls = 0;
        PumpUntil([&] {
          RECT now{};
          GetWindowRect(window, &now);
          if (now.left == r.left + dx && now.top == r.top + dy) return true;
          // A busy display may merge the last move into the one before and
          // leave the loop a step short: the pointer goes there once more
          // (by way of a pixel beside it, so that it is a move).
          if (++polls % 50 == 0) {
            MoveMouse(toX + 1, toY);
            MoveMouse(toX, toY);
          }
          return false;
        });
      }
      LeftUp();
    }));
    ASSERT_TRUE(InputHandled(frame_.GetCloseButton()));
  }

  static UIResource* skin_;
  static bool loaded_;
  TestFrame frame_;
  UILabel* title_ = nullptr;
};

UIResource* FrameTest::skin_ = nullptr;
bool FrameTest::loaded_ = false;

// Checks the frame's geometry against the shipped skin: a top edge of 40 pixels and 1 pixel on the
// other three sides. The inner area is therefore 1, 40 to 528 - 1 = 527, 348 - 1 = 347.
TEST_F(FrameTest, WholeWindowIsClientAreaWithTheSkinsEdges) {
  EXPECT_EQ(GetWindowLongPtrW(frame_.GetHwnd(), GWL_STYLE) & WS_CAPTION, 0) << "the caption bits are removed";
  RECT client{};
  GetClientRect(frame_.GetHwnd(), &client);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  // This is the frame's own method for the area inside its edges, unlike the system function
  // above, which gives the whole window.
  const RECT& inner = frame_.GetClientRect();
  EXPECT_EQ(inner.left, 1);
  EXPECT_EQ(inner.top, 40);
  EXPECT_EQ(inner.right, 527);
  EXPECT_EQ(inner.bottom, 347);
  EXPECT_TRUE(Same(frame_.GetTopEdgeRect(), RECT{0, 0, 528, 40}));
  EXPECT_TRUE(Same(frame_.GetBottomEdgeRect(), RECT{0, 347, 528, 348}));
  ASSERT_NE(frame_.GetCloseButton(), nullptr);
  EXPECT_EQ(frame_.GetMaximizeButton(), nullptr) << "the shipped skin has only a close button";
  // The tests below press and probe at x 500 and 505, y 20 and 24, which rely on this rectangle.
  EXPECT_TRUE(Same(frame_.GetCloseButton()->GetRect(), RECT{488, 10, 522, 38}));
  // GetWindowRgn copies into a region that must already exist. The copy belongs to the test, which
  // deletes it.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(GetWindowRgn(frame_.GetHwnd(), region), SIMPLEREGION);
  RECT box{};
  GetRgnBox(region, &box);
  DeleteObject(region);
  // The region ends one pixel past the window on the right and at the bottom: 529 and 349.
  EXPECT_EQ(box.right, kWidth + 1);
  EXPECT_EQ(box.bottom, kHeight + 1);
  EXPECT_EQ(WindowPixel(frame_.GetHwnd(), 0, 200), WindowPixel(frame_.GetHwnd(), 527, 200)) << "the side edges";

  // The edge sizes are passed in the order top, left, right, bottom. With no edges the client area
  // is the full 200 × 100.
  const struct {
    int width, height, t, l, r, b;
    RECT client;
  } rules[] = {{528, 348, 40, 1, 1, 1, {1, 40, 527, 347}}, {200, 100, 0, 0, 0, 0, {0, 0, 200, 100}}};
  for (const auto& rule : rules) {
    const FrameRects rects = ComputeFrameRects(rule.width, rule.height, rule.t, rule.l, rule.r, rule.b);
    EXPECT_TRUE(EqualRect(&rects.client, &rule.client));
  }
  const FrameRects empty = ComputeFrameRects(200, 100, 0, 0, 0, 0);
  EXPECT_TRUE(IsRectEmpty(&empty.top)) << "edges without size are empty";
}

// Probes both sides of the band's lower border and the children inside it. The title label lets
// the drag through, while the close button does not.
TEST_F(FrameTest, TitleBandsLastRowDragsAndTheFirstRowBelowDoesNot) {
  const struct {
    int x, y;
    LRESULT expected;
    const char* label;
  } cases[] = {
      {300, 39, HTCAPTION, "last row of the 40-pixel band"},
      {300, 40, HTCLIENT, "first row below it"},
      {300, 0, HTCAPTION, "first row"},
      {50, 20, HTCAPTION, "over the title label (drag-through)"},
      {500, 20, HTCLIENT, "over the close button"},
      {0, 100, HTCLIENT, "left edge of a window without a thick frame"},
  };
  for (const auto& c : cases) EXPECT_EQ(HitTest(c.x, c.y), c.expected) << c.label;
  // The button is hidden after the table has run, as its row needs the button visible.
  frame_.GetCloseButton()->SetVisible(false);
  EXPECT_EQ(HitTest(500, 20), HTCLIENT) << "a hidden child blocks dragging too";
}

// The first drag takes the window from 100, 100 to 140, 130. The second starts on the close
// button, so the window must stay at 140, 130.
TEST_F(FrameTest, DraggingByTheTitleLabelMovesTheWindowButNotByTheCloseButton) {
  Drag(60, 20, 40, 30);
  RECT moved = ScreenRect(frame_.GetHwnd());
  EXPECT_EQ(moved.left, 140);
  EXPECT_EQ(moved.top, 130);

  // The release falls at x 545, outside the button and even outside the 528-pixel window. The
  // false skips the wait for a move that must not come.
  Drag(505, 20, 40, 30, false);
  const RECT after = ScreenRect(frame_.GetHwnd());
  EXPECT_EQ(after.left, 140) << "pressed on the close button";
  EXPECT_EQ(after.top, 130);
  for (WPARAM command : frame_.sysCommands)
    EXPECT_NE(command, static_cast<WPARAM>(SC_CLOSE)) << "released outside the button: no close";
}

TEST_F(FrameTest, CloseButtonSendsScClose) {
  const RECT r = ScreenRect(frame_.GetHwnd());
  Click(r.left + 505, r.top + 24);
  ASSERT_TRUE(PumpUntil([&] { return !frame_.sysCommands.empty(); }));
  // Comparing the whole list also rules out a second command. The test frame returns 0 for
  // SC_CLOSE, so the window is still there for the fixture.
  EXPECT_EQ(frame_.sysCommands, std::vector<WPARAM>{SC_CLOSE});
}

// Compares the four shadow windows with fixed numbers after each kind of move, and ShadowRect with
// the same numbers, so the rule and the real windows cannot drift apart.
TEST_F(FrameTest, ShadowsSurroundTheFrameAndFollowItsMoves) {
  // The shadows reach 27 pixels out at the sides, 22 above and 32 below. The top and bottom ones
  // also extend 27 past each side and so cover the corners, which the left and right ones leave
  // out.
  const auto expectPlaced = [&](int x, int y) {
    const RECT expected[4] = {{x - 27, y, x, y + kHeight},
                              {x - 27, y - 22, x + kWidth + 27, y},
                              {x + kWidth, y, x + kWidth + 27, y + kHeight},
                              {x - 27, y + kHeight, x + kWidth + 27, y + kHeight + 32}};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("side " + std::to_string(i + 1));
      const RECT placed = ScreenRect(frame_.shadows[i]->GetHwnd());
      EXPECT_TRUE(EqualRect(&placed, &expected[i]))
          << placed.left << "," << placed.top << " - " << placed.right << "," << placed.bottom;
      EXPECT_TRUE(IsWindowVisible(frame_.shadows[i]->GetHwnd()));
      const RECT ruled = ShadowRect(i + 1, x, y, kWidth, kHeight);
      EXPECT_TRUE(EqualRect(&ruled, &expected[i]));
    }
  };
  expectPlaced(100, 100);
  const RECT left = ScreenRect(frame_.shadows[0]->GetHwnd());
  EXPECT_EQ(left.left, 73);
  EXPECT_EQ(left.bottom, 448);

  // Layered: what they draw is in their surfaces, not on the screen.
  CLShadwWnd* top = frame_.shadows[1];
  // A tool window gets no taskbar button and a disabled one takes no mouse input. Being owned by
  // the frame, the shadows stay above it and are hidden when it is minimized.
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(top->GetHwnd(), GWL_EXSTYLE));
  EXPECT_TRUE(exStyle & WS_EX_LAYERED);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(GetWindowLongW(top->GetHwnd(), GWL_STYLE) & WS_DISABLED);
  EXPECT_EQ(GetWindow(top->GetHwnd(), GW_OWNER), frame_.GetHwnd());
  const BackBuffer& surface = top->GetBackBuffer();
  // 528 + 2 * 27 = 582 pixels wide.
  ASSERT_EQ(surface.width(), kWidth + 54);
  ASSERT_EQ(surface.height(), 22);
  // Row 0 is the farthest from the frame and row 21 touches it, so the alpha must be higher in row
  // 21.
  const tree_testing::Pixel outer = tree_testing::BufferPixel(surface, surface.width() / 2, 0);
  const tree_testing::Pixel inner = tree_testing::BufferPixel(surface, surface.width() / 2, 21);
  EXPECT_LT(outer.a, inner.a) << "the shade darkens towards the window";
  EXPECT_GT(inner.a, 0);

  // A drag moves the shadows with the window.
  Drag(300, 20, -50, 60);
  expectPlaced(50, 160);
  // So does a move by the program, and a move that keeps the size.
  SetWindowPos(frame_.GetHwnd(), nullptr, 200, 210, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // With SWP_NOSIZE the zero width and height in the call do not count, so the shadows must still
  // be laid out for 528 × 348.
  expectPlaced(200, 210);
  MoveWindow(frame_.GetHwnd(), 100, 100, kWidth, kHeight, TRUE);
  expectPlaced(100, 100);
  // A minimized window leaves them where they were.
  ShowWindow(frame_.GetHwnd(), SW_MINIMIZE);
  PumpPending();
  ShowWindow(frame_.GetHwnd(), SW_RESTORE);
  PumpPending();
  // The system parks a minimized window far off the screen. Had the shadows followed it there and
  // not returned, this would show it.
  expectPlaced(100, 100);
}

// Gives a frame with WS_THICKFRAME a small skin made in the test and probes its borders. The
// window is never shown, since the hit test is sent to it directly.
TEST(FrameResizing, ThickFrameGivesBordersCornersAndTheCaption) {
  UIResource skin;
  const std::string edge = "{\"bi\":1,\"bg\":[0,0,8,8]}";
  ASSERT_TRUE(LoadSolidSkin(skin,
                            "{\"F\":{\"Frames\":{\"Top\":{\"normal\":{\"bi\":1,\"bg\":[0,0,8,30]}},"
                            "\"Left\":{\"normal\":{\"bi\":1,\"bg\":[0,0,6,8]}},"
                            "\"Right\":{\"normal\":{\"bi\":1,\"bg\":[0,0,6,8]}},"
                            "\"Bottom\":{\"normal\":{\"bi\":1,\"bg\":[0,0,8,6]}}},"
                            "\"SysBtns\":{\"Close\":{\"size\":[-40,4,30,20],\"normal\":" + edge + "}}}}",
                            {{1, 0xFF336699u}}));
  tree_testing::EnsureWindowClass();
  UIFrameWindow frame;
  ASSERT_TRUE(frame.Create(nullptr, L"resizable", CHWindow::kClassName, WS_POPUP | WS_THICKFRAME, 0, 0, 0, 0, 0,
                           nullptr));
  // The window was created without a size. The points in the table assume 300 × 200 at 50, 50. The
  // close button begins at 300 - 40 = 260, so 270, 10 lies on it.
  MoveWindow(frame.GetHwnd(), 50, 50, 300, 200, FALSE);
  frame.ApplySkin(&skin, "F", nullptr);
  const struct {
    int x, y;
    LRESULT expected;
    const char* label;
  } cases[] = {
      {1, 1, HTTOPLEFT, "top-left corner"},     {298, 3, HTTOPRIGHT, "top-right corner"},
      {100, 1, HTTOP, "top two rows"},          {100, 2, HTCAPTION, "below them"},
      {270, 10, HTCLIENT, "over the close button"}, {2, 100, HTLEFT, "left edge"},
      {2, 192, HTBOTTOMLEFT, "left edge, bottom rows"}, {297, 100, HTRIGHT, "right edge"},
      {297, 193, HTBOTTOMRIGHT, "right edge, bottom rows"}, {2, 197, HTBOTTOMLEFT, "bottom edge, left columns"},
      {297, 197, HTBOTTOMRIGHT, "bottom edge, right columns"}, {150, 197, HTBOTTOM, "bottom edge"},
      {150, 100, HTCLIENT, "inside"},
  };
  // The points are client coordinates, and the 50s turn them into screen coordinates.
  for (const auto& c : cases)
    EXPECT_EQ(SendMessageW(frame.GetHwnd(), WM_NCHITTEST, 0, MAKELPARAM(50 + c.x, 50 + c.y)), c.expected)
        << c.label;
}

// Steps one frame through maximize, restore, minimize and close by handing it the notifications
// its buttons would send. The order matters, as the last step destroys the window.
TEST(FrameButtons, MaximizeAndRestoreFollowTheWindowState) {
  UIResource skin;
  // The four buttons share one description and so one place. For maximize and restore that suits
  // their use, as one is hidden while the other shows.
  const std::string button = "{\"size\":[-40,4,30,30],\"normal\":{\"bi\":1,\"bg\":[0,0,8,8]}}";
  ASSERT_TRUE(LoadSolidSkin(skin,
                            "{\"F\":{\"Frames\":{\"Top\":{\"normal\":{\"bi\":1,\"bg\":[0,0,8,30]}}},\"SysBtns\":{"
                            "\"Close\":" + button + ",\"Restore\":" + button + ",\"Maximize\":" + button +
                                ",\"Minimize\":" + button + "}}}",
                            {{1, 0xFF336699u}}));
  tree_testing::EnsureWindowClass();
  UIFrameWindow frame;
  ASSERT_TRUE(frame.Create(nullptr, L"buttons", CHWindow::kClassName, WS_POPUP, 0, 50, 50, 300, 200, nullptr));
  frame.ApplySkin(&skin, "F", nullptr);
  ShowWindow(frame.GetHwnd(), SW_SHOW);
  ASSERT_NE(frame.GetRestoreButton(), nullptr);
  EXPECT_FALSE(frame.GetRestoreButton()->IsVisible()) << "the restore button starts hidden";
  EXPECT_TRUE(frame.GetMaximizeButton()->IsVisible());
  EXPECT_EQ(frame.GetChildren().size(), 4u);

  frame.OnChildNotify(frame.GetMaximizeButton(), WM_COMMAND, 0, 0);
  EXPECT_TRUE(IsZoomed(frame.GetHwnd()));
  EXPECT_FALSE(frame.GetMaximizeButton()->IsVisible());
  EXPECT_TRUE(frame.GetRestoreButton()->IsVisible());
  frame.OnChildNotify(frame.GetRestoreButton(), WM_COMMAND, 0, 0);
  EXPECT_FALSE(IsZoomed(frame.GetHwnd()));
  EXPECT_TRUE(frame.GetMaximizeButton()->IsVisible());
  EXPECT_FALSE(frame.GetRestoreButton()->IsVisible());
  frame.OnChildNotify(frame.GetMinimizeButton(), WM_COMMAND, 0, 0);
  EXPECT_TRUE(IsIconic(frame.GetHwnd()));
  // Sent before the real close, because afterwards there would be no window left to show that
  // WM_NOTIFY is ignored.
  frame.OnChildNotify(frame.GetCloseButton(), WM_NOTIFY, 0, 0);
  EXPECT_TRUE(IsWindow(frame.GetHwnd())) << "only WM_COMMAND counts";
  // This is a plain UIFrameWindow, without TestFrame's override that swallows SC_CLOSE, so the
  // command goes through and the window is destroyed.
  frame.OnChildNotify(frame.GetCloseButton(), WM_COMMAND, 0, 0);
  EXPECT_FALSE(IsWindow(frame.GetHwnd())) << "SC_CLOSE closes a window that does not handle it";
}

}  // namespace
