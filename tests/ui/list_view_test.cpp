// The list view in a real window: selection by a press, the scroll bar that
// appears when the rows do not fit, and scrolling by the wheel and by the
// bar, with real pointer and wheel input through the X server.

#include <gtest/gtest.h>

#include <string>

#include "list_test_support.h"
#include "list_skin.h"
#include "ui/lists/list_view.h"
#include "x_input.h"

using namespace control_testing;

namespace {

constexpr int kLeft = 600, kTop = 300;
// The list: 240 x 170 at (20, 20); the skin's header is 26 high and its rows
// 24, so the area below the header holds exactly six rows.
constexpr int kX = 20, kY = 20, kWidth = 240, kHeight = 170;
constexpr int kAreaTop = kY + list_skin::kHeaderHeight;
constexpr int kRow = list_skin::kRowHeight;

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PointerAway());
    ASSERT_TRUE(OpenHost(host_, kLeft, kTop, 400, 260));
    list_ = new UIListView;
    list_->ApplySkin(&ListSkin(), "Lists/List", nullptr);
    UIObject::AddChild(list_, &host_);
    list_->AddColumn(L"Game", 120);
    list_->AddColumn(L"Size", 150);
  }

  void AddRows(int count) {
    for (int i = 0; i < count; ++i) list_->AddRow({L"Game " + std::to_wstring(list_->GetRowCount()), L"12 MB"});
  }
  // Client y of the middle of row `index` as shown now.
  int RowMiddle(int index) const { return kAreaTop + index * kRow + kRow / 2 - list_->GetScrollOffset(); }
  bool PressAt(int x, int y) { return PointerTo(host_, x, y) && x_input::Click(1); }
  // Turns the wheel `turns` times with the pointer over the rows (button 5
  // turns it towards the user, down the list).
  bool Wheel(int button, int turns) {
    if (!PointerTo(host_, kX + 60, kAreaTop + 30)) return false;
    if (!PumpUntil([&] { return list_->IsHovered(); })) return false;
    return x_input::XdoTool("click --repeat " + std::to_string(turns) + " --delay 30 " + std::to_string(button));
  }
  // The wheel has been handled once a later move has arrived.
  bool Settle() {
    return PointerTo(host_, 350, 240) && PumpUntil([&] { return !list_->IsHovered(); });
  }

  ControlHost host_;
  UIListView* list_ = nullptr;
};

TEST_F(ListViewTest, SkinAndLayoutWithoutScrollBar) {
  list_->SetBounds(kX, kY, kWidth, kHeight);
  AddRows(4);
  EXPECT_EQ(list_->GetKind(), 0);
  EXPECT_EQ(list_->GetRowHeight(), kRow);
  EXPECT_FALSE(list_->GetScrollBar()->IsVisible());
  const RECT area = list_->GetListArea();
  EXPECT_EQ(area.left, kX);
  EXPECT_EQ(area.top, kAreaTop);
  EXPECT_EQ(area.right, kX + kWidth);
  EXPECT_EQ(area.bottom, kY + kHeight);
  const RECT header = list_->GetHeader()->GetRect();
  EXPECT_EQ(header.right, kX + kWidth) << "the header is as wide as the area";
  EXPECT_EQ(header.bottom, kAreaTop);
  const UIListView::Row& row = list_->GetRow(3);
  EXPECT_EQ(row.rect.top, kAreaTop + 3 * kRow);
  EXPECT_EQ(row.cells[0].rect.right, kX + 120);
  EXPECT_EQ(row.cells[1].rect.right, kX + kWidth) << "the last cell is cut at the area's edge";

  EXPECT_EQ(PaintedPixel(host_, kX + 3, kY + 3), list_skin::kHeaderBackground);
  EXPECT_EQ(PaintedPixel(host_, kX + 120, kY + 3), list_skin::kHeaderSplitter) << "splitter on the second column's edge";
  EXPECT_EQ(PaintedPixel(host_, kX + 3, RowMiddle(0)), list_skin::kRowEven);
  EXPECT_EQ(PaintedPixel(host_, kX + 3, RowMiddle(1)), list_skin::kRowOdd);
  EXPECT_EQ(PaintedPixel(host_, kX + 3, RowMiddle(5)), list_skin::kRowOdd) << "bands fill the area below the rows";
  // The cell text is white, centred in its cell.
  bool white = false;
  for (int x = kX + 40; x < kX + 80 && !white; ++x)
    for (int y = RowMiddle(0) - 4; y <= RowMiddle(0) + 4 && !white; ++y) white = PaintedPixel(host_, x, y) == RGB(255, 255, 255);
  EXPECT_TRUE(white) << "text of the first cell";
}

TEST_F(ListViewTest, PressSelectsTheRowUnderThePointerAndSendsNothing) {
  list_->SetBounds(kX, kY, kWidth, kHeight);
  AddRows(4);
  ASSERT_TRUE(PressAt(kX + 10, RowMiddle(2)));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetSelectedRow() == 2; }));
  EXPECT_EQ(PaintedPixel(host_, kX + 3, RowMiddle(2)), list_skin::kRowSelected);
  EXPECT_EQ(PaintedPixel(host_, kX + 3, RowMiddle(1)), list_skin::kRowOdd);
  EXPECT_EQ(PaintedPixel(host_, kX + 3, RowMiddle(3)), list_skin::kRowOdd);

  ASSERT_TRUE(PressAt(kX + 200, RowMiddle(0)));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetSelectedRow() == 0; }));
  EXPECT_EQ(PaintedPixel(host_, kX + 3, RowMiddle(2)), list_skin::kRowEven);

  ASSERT_TRUE(PressAt(kX + 10, RowMiddle(5)));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetSelectedRow() == -1; })) << "below the last row nothing is selected";
  EXPECT_TRUE(host_.notices.empty());
  EXPECT_TRUE(host_.commands.empty());
}

TEST_F(ListViewTest, RowsTallerThanTheAreaShowTheBarAndTheWheelScrolls) {
  list_->SetBounds(kX, kY, kWidth, kHeight);
  AddRows(20);  // 480 pixels in an area of 144
  UIScrollBar* bar = list_->GetScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  EXPECT_EQ(list_->GetListArea().right, kX + kWidth - 30);
  const RECT barRect = bar->GetRect();
  EXPECT_EQ(barRect.left, kX + kWidth - 30);
  EXPECT_EQ(barRect.right - barRect.left, list_skin::kTrackWidth) << "as wide as the track part";
  EXPECT_EQ(barRect.top, kAreaTop);
  EXPECT_EQ(barRect.bottom, kY + kHeight);
  EXPECT_EQ(bar->GetRange().maximum, 480);
  EXPECT_EQ(bar->GetRange().page, 144);
  EXPECT_EQ(list_->GetHeader()->GetRect().right, kX + kWidth - 30);
  const RECT thumb = bar->GetThumbRect();
  EXPECT_EQ(PaintedPixel(host_, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2), list_skin::kThumb);
  EXPECT_EQ(PaintedPixel(host_, barRect.left + 2, barRect.bottom - 2), list_skin::kTrack);

  ASSERT_TRUE(Wheel(5, 1));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetScrollOffset() == 18; })) << "page / 8 down";
  EXPECT_EQ(bar->GetPosition(), 18);
  // Row 0 now shows only its last 6 pixels; below them comes row 1.
  EXPECT_EQ(PaintedPixel(host_, kX + 3, kAreaTop + 2), list_skin::kRowEven);
  EXPECT_EQ(PaintedPixel(host_, kX + 3, kAreaTop + 10), list_skin::kRowOdd);
  EXPECT_EQ(PaintedPixel(host_, kX + 3, kY + 3), list_skin::kHeaderBackground) << "rows never cover the header";

  ASSERT_TRUE(Wheel(4, 1));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetScrollOffset() == 0; }));
  ASSERT_TRUE(Wheel(4, 1));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(list_->GetScrollOffset(), 0) << "not above the minimum";

  ASSERT_TRUE(Wheel(5, 25));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetScrollOffset() == 480 - 144 + 1; })) << list_->GetScrollOffset();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(list_->GetScrollOffset(), 337) << "not beyond maximum - page + 1";

  // A press while scrolled picks the row shown under the pointer.
  ASSERT_TRUE(PressAt(kX + 10, kAreaTop + 5));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetSelectedRow() == (5 + 337) / kRow; }));
  EXPECT_EQ(PaintedPixel(host_, kX + 3, kAreaTop + 5), list_skin::kRowSelected);
}

TEST_F(ListViewTest, NothingScrollsWhileTheRangeIs100PixelsOrLess) {
  list_->SetBounds(kX, kY, kWidth, list_skin::kHeaderHeight + 3 * kRow);  // room for three rows
  AddRows(4);  // 96 pixels: the bar shows, but the range is only 96
  ASSERT_TRUE(list_->GetScrollBar()->IsVisible());
  ASSERT_TRUE(Wheel(5, 3));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(list_->GetScrollOffset(), 0);

  AddRows(1);  // 120 pixels
  ASSERT_TRUE(Wheel(5, 1));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetScrollOffset() == 72 / 8; }));

  // Fewer rows than fit: the bar goes, and so does the offset.
  list_->ClearRows();
  AddRows(2);
  EXPECT_FALSE(list_->GetScrollBar()->IsVisible());
  EXPECT_EQ(list_->GetScrollOffset(), 0);
  ASSERT_TRUE(Wheel(5, 2));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(list_->GetScrollOffset(), 0);
}

TEST_F(ListViewTest, TheBarScrollsTheRows) {
  list_->SetBounds(kX, kY, kWidth, kHeight);
  AddRows(20);
  UIScrollBar* bar = list_->GetScrollBar();
  const RECT pageDown = bar->GetPageDownRect();
  ASSERT_FALSE(IsRectEmpty(&pageDown));
  ASSERT_TRUE(PressAt((pageDown.left + pageDown.right) / 2, pageDown.bottom - 3));
  ASSERT_TRUE(PumpUntil([&] { return list_->GetScrollOffset() == 144; })) << "a page down";

  // Dragging the thumb to the bottom of the track reaches maximum - page + 1.
  const RECT thumb = bar->GetThumbRect();
  const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
  const POINT path[] = {{x, y}, {x, y + 30}, {x, bar->GetRect().bottom - 1}};
  std::string moves[3];
  for (int i = 0; i < 3; ++i) {
    POINT p = path[i];
    ClientToScreen(host_.GetHwnd(), &p);
    moves[i] = "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
  }
  // The bar's drag loop holds this thread from the press to the release: the
  // input comes from another thread, which waits for the loop to take the
  // press (it captures the pointer) before it moves, and for the release.
  const DWORD thread = GetCurrentThreadId();
  bool pressed = false, released = false;
  ASSERT_TRUE(PlayInput([&] {
    pressed = x_input::XdoTool(moves[0] + " mousedown 1") &&
              PumpUntil([&] { return CaptureOf(thread) == host_.GetHwnd(); });
    released = x_input::XdoTool(moves[1] + " " + moves[2] + " mouseup 1") &&
               PumpUntil([&] { return CaptureOf(thread) == nullptr; });
  }));
  ASSERT_TRUE(pressed) << "the bar's drag loop takes the press";
  ASSERT_TRUE(released) << "and the release";
  ASSERT_TRUE(PumpUntil([&] { return list_->GetScrollOffset() == 337; })) << list_->GetScrollOffset();
}

}  // namespace
