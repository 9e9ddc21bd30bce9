// The arithmetic of the list and bar controls, without windows.

#include <gtest/gtest.h>

#include "ui/lists/bar_layout.h"

namespace {

// EqualRect compares the four edges. As a plain function it also lets an expected rectangle stand
// as a brace list inside EXPECT_TRUE, because the commas sit within the call's own parentheses.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// Text for failure messages, in the order left, top, right, bottom that the expected values below
// use.
std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Arguments are the remembered index and the removed one. Removing item 1 moves item 3 down to 2,
// while removing item 5 leaves it at 3.
TEST(BarLayout, RememberedIndexAfterARemoval) {
  EXPECT_EQ(IndexAfterRemoval(3, 1), 2) << "an earlier item went";
  EXPECT_EQ(IndexAfterRemoval(3, 3), -1) << "the item itself went";
  EXPECT_EQ(IndexAfterRemoval(3, 5), 3) << "a later item went";
  EXPECT_EQ(IndexAfterRemoval(-1, 0), -1) << "none stays none";
}

TEST(BarLayout, TabWidth) {
  const struct {
    const char* label;
    int text, width;
  } cases[] = {
      {"empty text", 0, 80},       {"30 pixels", 30, 80}, {"just under 45", 44, 80},
      {"45 pixels: +35", 45, 80},  {"60 pixels", 60, 95}, {"wide", 200, 235},
  };
  // A tab is its text plus 35, but at least 80 wide: 44 + 35 = 79 is raised to 80, and 45 + 35 =
  // 80 is the first width that the text itself decides.
  for (const auto& c : cases) EXPECT_EQ(TabWidth(c.text), c.width) << c.label;
}

TEST(BarLayout, ToolBarItemsSkipHiddenOnesAndCentreOnTheImageHeight) {
  const RECT bar = {100, 50, 400, 90};  // 40 high
  const std::vector<ToolBarSlot> slots = {{24, true}, {24, false}, {6, true}, {24, true}};
  // Each visible item has a margin of 3 on both sides. The first starts at 100 + 3 = 103 and ends
  // at 127, and the third starts at 127 + 3 + 3 = 133. The hidden second slot therefore takes
  // neither width nor margin, yet it keeps an empty rectangle so that the indexes still match the
  // slots.
  const std::vector<RECT> rects = PlaceToolBarItems(bar, slots, 3, 20, 2);
  // top = 50 + (40 - 20) / 2 + 2
  const RECT expected[] = {{103, 62, 127, 82}, {0, 0, 0, 0}, {133, 62, 139, 82}, {145, 62, 169, 82}};
  // Fatal on purpose, since the loop indexes four rectangles.
  ASSERT_EQ(rects.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Same(rects[i], expected[i])) << i << ": " << Show(rects[i]);
}

TEST(BarLayout, TabsAndColumnsFromTheLeftEdge) {
  // The hidden tab gives up its 95 pixels, so the third starts at 90, where the first ended.
  const std::vector<RECT> tabs = PlaceTabs({10, 5, 300, 35}, {80, 95, 100}, {true, false, true});
  EXPECT_TRUE(Same(tabs[0], {10, 5, 90, 35}));
  EXPECT_TRUE(Same(tabs[1], {0, 0, 0, 0}));
  EXPECT_TRUE(Same(tabs[2], {90, 5, 190, 35}));
  // The columns take the given height of 32, not the 50 of the rectangle.
  const std::vector<RECT> columns = PlaceColumns({0, 0, 200, 50}, {50, 120}, 32);
  EXPECT_TRUE(Same(columns[0], {0, 0, 50, 32}));
  EXPECT_TRUE(Same(columns[1], {50, 0, 170, 32}));
}

TEST(BarLayout, ListGivesTheBarRoomOnlyWhenTheRowsDoNotFit) {
  const RECT control = {0, 0, 200, 200};
  const struct {
    const char* label;
    int rows;
    bool bar;
    LONG areaRight;
  } cases[] = {
      {"no rows", 0, false, 200},
      {"six rows of 28 fill 168 of 168", 6, false, 200},
      {"seven rows are taller than the area", 7, true, 170},
  };
  for (const auto& c : cases) {
    // The area under the header is 200 - 32 = 168 high. Six rows take exactly 168 and need no bar,
    // while seven take 196. The bar then narrows the header together with the area.
    const ListGeometry g = PlaceList(control, 32, 12, c.rows, 28);
    EXPECT_EQ(g.barShown, c.bar) << c.label;
    EXPECT_TRUE(Same(g.area, {0, 32, c.areaRight, 200})) << c.label << ": " << Show(g.area);
    EXPECT_TRUE(Same(g.header, {0, 0, c.areaRight, 32})) << c.label;
    EXPECT_EQ(g.contentHeight, c.rows * 28) << c.label;
    if (c.bar) {
      EXPECT_TRUE(Same(g.bar, {170, 32, 182, 200})) << c.label << ": " << Show(g.bar);
    }
  }
}

TEST(BarLayout, RowsCellsAndHitTesting) {
  const RECT area = {10, 40, 170, 140};
  EXPECT_TRUE(Same(ListRow(area, 2, 28), {10, 96, 170, 124}));
  const std::vector<RECT> cells = ListCells({10, 40, 170, 68}, {100, 50, 80});
  EXPECT_TRUE(Same(cells[0], {10, 40, 110, 68}));
  EXPECT_TRUE(Same(cells[1], {110, 40, 160, 68}));
  EXPECT_TRUE(Same(cells[2], {160, 40, 170, 68})) << "cut at the row's right edge";
  // Arguments after the area are the y, the scroll offset, the row height and the row count. The
  // row is (y - top + offset) / height, so y 70 scrolled by 30 gives 60 / 28 = 2.
  EXPECT_EQ(ListRowAt(area, 40, 0, 28, 10), 0);
  EXPECT_EQ(ListRowAt(area, 68, 0, 28, 10), 1);
  EXPECT_EQ(ListRowAt(area, 41, 30, 28, 10), 1) << "scrolled by 30: content y 31";
  EXPECT_EQ(ListRowAt(area, 70, 30, 28, 10), 2) << "scrolled by 30: content y 60";
  EXPECT_EQ(ListRowAt(area, 139, 0, 28, 3), -1) << "below the last row";
  // Content y is -1 here, and -1 / 28 truncates to 0, so the division alone would report row 0.
  EXPECT_EQ(ListRowAt(area, 39, 0, 28, 10), -1) << "above the area";
}

TEST(BarLayout, WheelScrolling) {
  // The downward delta is 65416, the unsigned 16-bit form of -120, so the function has to read it
  // as a signed value.
  const unsigned down = static_cast<unsigned short>(-120), up = 120;
  const struct {
    const char* label;
    int position, minimum, maximum, page;
    unsigned delta;
    int expected;
  } cases[] = {
      {"down by page / 8", 0, 0, 400, 160, down, 20},
      {"up by page / 8", 100, 0, 400, 160, up, 80},
      {"down stops at maximum - page + 1", 235, 0, 400, 160, down, 241},
      {"up stops at the minimum", 10, 0, 400, 160, up, 0},
      {"a range of exactly 100 does not scroll", 0, 0, 100, 60, down, 0},
      {"nor does a smaller one", 20, 0, 84, 60, up, 20},
      {"101 does", 0, 0, 101, 80, down, 10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WheelScrollPosition(c.position, c.minimum, c.maximum, c.page, c.delta), c.expected) << c.label;
}

}  // namespace
