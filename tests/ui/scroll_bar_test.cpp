// The vertical scroll bar: its thumb geometry as a table, the scroll codes
// its owners apply, and a real drag of the thumb to the bottom of the track
// inside an edit box.

#include <gtest/gtest.h>

#include "control_test_support.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/scroll_geometry.h"
#include "ui/edit/edit_box.h"

using namespace control_testing;

namespace {

// The rows fit a thumb that grows around its computed centre: a length of 10 at offset 100 has its
// centre at 105, so a minimum of 16 gives 97 to 113 and a minimum of 30 gives 90 to 120. The
// previous rectangle matters in the page 0 rows, where it holds the thumb still for small moves.
TEST(ScrollGeometry, ThumbLengthAndOffset) {
  const RECT track{0, 0, 16, 200};
  const RECT none{};
  const struct {
    ScrollRange range;
    int minimum;
    RECT previous;
    int top, bottom;
    const char* label;
  } cases[] = {
      {{0, 1000, 100, 500}, 16, none, 100, 120, "MulDiv(99, 200, 1000) rounds 19.8 up to 20"},
      {{0, 1000, 100, 0}, 16, none, 0, 20, "at the top"},
      {{0, 1000, 50, 500}, 16, none, 97, 113, "computed 10 is raised to the minimum 16"},
      {{0, 1000, 50, 1000}, 16, none, 184, 200, "minimum length kept inside the track"},
      {{0, 1000, 50, 500}, 30, none, 90, 120, "the edit box's minimum of 30"},
      {{0, 50, 100, 0}, 16, none, 0, 200, "range below page: the whole track"},
      {{0, 50, 100, 25}, 16, none, 100, 200, "range below page, scrolled: cut at the track bottom"},
      {{0, 1000, 0, 500}, 16, none, 92, 108, "page 0: a minimum thumb at MulDiv(500, 184, 1000)"},
      {{0, 1000, 0, 500}, 16, {0, 90, 16, 106}, 90, 106, "page 0: a thumb less than 16 away stays"},
      {{0, 1000, 0, 500}, 16, {0, 76, 16, 92}, 92, 108, "page 0: one 16 away moves"},
      {{0, 0, 100, 0}, 16, none, 0, 0, "no range: no thumb"},
      {{10, 1010, 100, 510}, 16, none, 100, 120, "the minimum is taken off the position"},
  };
  for (const auto& c : cases) {
    const RECT thumb = ThumbRect(c.range, track, c.minimum, c.previous);
    EXPECT_EQ(thumb.top, c.top) << c.label;
    EXPECT_EQ(thumb.bottom, c.bottom) << c.label;
  }
  const RECT lower{0, 50, 16, 250};
  const RECT moved = ThumbRect({0, 1000, 100, 500}, lower, 16, none);
  EXPECT_EQ(moved.top, 150) << "offsets count from the track's top";
}

TEST(ScrollGeometry, TrackPositionAndScrollCodes) {
  const RECT track{0, 0, 16, 200};
  const ScrollRange range{0, 1000, 100, 500};
  // The thumb can travel 200 - 20 = 180 pixels over 901 positions' worth of range, so offset 180
  // gives 901 and offset 90 gives 450.5, rounded up to 451.
  EXPECT_EQ(TrackPosition(range, track, 180, 20), 901) << "thumb at the bottom: maximum - page - minimum + 1";
  EXPECT_EQ(TrackPosition(range, track, 0, 20), 0);
  EXPECT_EQ(TrackPosition(range, track, 90, 20), 451);
  EXPECT_EQ(TrackPosition({0, 50, 100, 0}, track, 0, 200), 0) << "no room to move";

  // Line and page steps end at 1000 - 100 - 1 = 899, while a drag can reach 901. The third
  // argument of ScrolledPosition, 777 here, is taken as it is by codes 4 and 5 and ignored by the
  // others.
  const struct {
    int position, code, expected;
    const char* label;
  } codes[] = {
      {500, 0, 499, "line up"},        {0, 0, 0, "line up stops at the minimum"},
      {500, 1, 501, "line down"},      {899, 1, 899, "line down stops at maximum - page - 1"},
      {500, 2, 400, "page up"},        {50, 2, 0, "page up stops at the minimum"},
      {500, 3, 600, "page down"},      {850, 3, 899, "page down stops at maximum - page - 1"},
      {500, 4, 777, "thumb position"}, {500, 5, 777, "thumb track"},
      {500, 6, 0, "top"},              {500, 7, 899, "bottom"},
      {500, 8, 500, "unknown code"},
  };
  for (const auto& c : codes) {
    ScrollRange r = range;
    r.position = c.position;
    EXPECT_EQ(ScrolledPosition(r, c.code, 777), c.expected) << c.label;
  }
}

// An edit box with its bar placed by the test, as an owner would.
TEST(ScrollBarDrag, ThumbDraggedToTheBottomReportsTheLastTrackPosition) {
  UIResource skin;
  ASSERT_TRUE(LoadSolidSkin(skin,
                            "{\"E\":{\"size\":[0,0,200,220],\"ScrollBar\":{\"thumb\":{\"bi\":1,\"bg\":[0,0,8,8]},"
                            "\"trackbar\":{\"bi\":2,\"bg\":[0,0,16,8]}}}}",
                            {{1, 0xFF0000C8u}, {2, 0xFFEEEEEEu}}));
  MoveMouseAway();
  ControlHost host;
  // The host stands at screen position (400, 300). Mouse calls below add that origin, while
  // WindowPixel and the bar's rectangles use coordinates inside the window.
  ASSERT_TRUE(host.CreateAt(400, 300, 200, 220));
  auto* edit = new UIEditBox;
  edit->ApplySkin(&skin, "E", nullptr);
  UIObject::AddChild(edit, &host);
  UIScrollBar* bar = edit->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetMinThumbLength(), 30);
  EXPECT_EQ(bar->GetTrackPart().bgWidth, 16) << "owners make the bar as wide as this";
  bar->SetRange(0, 1000);
  bar->SetPage(100);
  bar->SetPosition(0);
  // The track runs from y = 10 to y = 210, and x = 108 is the middle of its 16-pixel width.
  bar->SetBounds(100, 10, 16, 200);
  ShowWindow(host.GetHwnd(), SW_SHOW);
  ASSERT_TRUE(Focus(host.GetHwnd()));
  ASSERT_EQ(bar->GetThumbRect().top, 10);
  ASSERT_EQ(bar->GetThumbRect().bottom, 40) << "20 raised to the edit box's 30";
  EXPECT_EQ(WindowPixel(host.GetHwnd(), 108, 20), RGB(0, 0, 200));
  EXPECT_EQ(WindowPixel(host.GetHwnd(), 108, 100), RGB(238, 238, 238));

  // A press on the page-down area reports code 3; the box pages down.
  Click(400 + 108, 300 + 150);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetPosition() == 100; }));
  EXPECT_EQ(edit->GetScrollOffset(), 100);

  bar->SetPosition(0);
  bar->Layout();
  // The thumb now spans 10 to 40, so the press lands at 25, its middle.
  const int thumbY = (bar->GetThumbRect().top + bar->GetThumbRect().bottom) / 2;
  // Taken outside the lambda, so that CaptureOf asks about the thread running this test body.
  const DWORD uiThread = GetCurrentThreadId();
  HWND captured = nullptr;
  int trackAtBottom = -1;
  ASSERT_TRUE(PlayInput([&] {
    MoveMouse(400 + 108, 300 + thumbY);
    LeftDown();
    for (int y = thumbY + 20; y < 205; y += 20) MoveMouse(400 + 108 + 40, 300 + y);  // beside it, within reach
    // The pointer has moved 209 - 25 = 184 pixels, more than the 200 - 30 = 170 the thumb can
    // travel, so the thumb must stop at the track's end.
    MoveMouse(400 + 108, 300 + 209);
    PumpUntil([&] { return bar->GetThumbRect().bottom == 210; });
    // Capture and track position are read before LeftUp, because releasing the button ends the
    // drag that they describe.
    captured = CaptureOf(uiThread);
    trackAtBottom = bar->GetTrackPosition();
    LeftUp();
  }));
  EXPECT_EQ(captured, host.GetHwnd()) << "the drag holds the mouse";
  EXPECT_EQ(trackAtBottom, 901) << "maximum - page - minimum + 1";
  // The box keeps 901 although its line and page steps would stop at 899.
  EXPECT_EQ(bar->GetPosition(), 901) << "the box took the reported position";
  EXPECT_EQ(edit->GetScrollOffset(), 901);
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == nullptr; }));
  EXPECT_EQ(WindowPixel(host.GetHwnd(), 108, 205), RGB(0, 0, 200)) << "thumb drawn at the bottom";
  MoveMouseAway();
}

}  // namespace
