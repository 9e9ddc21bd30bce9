/*
 * Computes rectangles, indexes and scroll positions for the list and bar controls from plain
 * numbers, without keeping any state. The placing functions walk from left to right with a running
 * x. ListRow and ListCells give unscrolled positions, whereas ListRowAt takes the scroll offset
 * into account.
 */
#include "ui/lists/bar_layout.h"

#include <algorithm>

// With item 5 remembered, removing 2 gives 4, removing 5 gives -1 and removing 7 leaves 5. A
// remembered -1 stays -1.
int IndexAfterRemoval(int remembered, int removed) {
  if (remembered == removed) return -1;
  return remembered > removed ? remembered - 1 : remembered;
}

// The two branches meet without a jump: 44 and 45 both give 80, and 46 gives 81.
int TabWidth(int textWidth) { return textWidth < 45 ? 80 : textWidth + 35; }

std::vector<RECT> PlaceTabs(const RECT& control, const std::vector<int>& widths, const std::vector<bool>& visible) {
  std::vector<RECT> rects(widths.size(), RECT{});
  int x = control.left;
  for (size_t i = 0; i < widths.size(); ++i) {
    // An index past the end of `visible` counts as visible. A hidden tab does not advance x, so
    // the next one closes the gap.
    if (i < visible.size() && !visible[i]) continue;
    rects[i] = RECT{x, control.top, x + widths[i], control.bottom};
    x += widths[i];
  }
  return rects;
}

std::vector<RECT> PlaceToolBarItems(const RECT& bar, const std::vector<ToolBarSlot>& slots, int spacing,
                                    int imageHeight, int topOffset) {
  std::vector<RECT> rects(slots.size(), RECT{});
  // For a bar from 0 to 40, images 24 high and an offset of 2, top is 8 + 2 = 10.
  const int top = bar.top + (bar.bottom - bar.top - imageHeight) / 2 + topOffset;
  int x = bar.left + spacing;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].visible) continue;
    rects[i] = RECT{x, top, x + slots[i].width, top + imageHeight};
    x += slots[i].width + 2 * spacing;
  }
  return rects;
}

std::vector<RECT> PlaceColumns(const RECT& header, const std::vector<int>& widths, int height) {
  std::vector<RECT> rects;
  rects.reserve(widths.size());
  int x = header.left;
  for (int width : widths) {
    rects.push_back(RECT{x, header.top, x + width, header.top + height});
    x += width;
  }
  return rects;
}

// With a control of 300 × 200, a header of 32 and 10 rows of 20, the content of 200 exceeds the
// remaining 168. The area and header then end at 270, and a bar 16 wide covers 270 to 286.
ListGeometry PlaceList(const RECT& control, int headerHeight, int barWidth, int rowCount, int rowHeight) {
  constexpr int kBarAllowance = 30;
  ListGeometry g;
  g.area = RECT{control.left, control.top + headerHeight, control.right, control.bottom};
  g.contentHeight = rowCount * rowHeight;
  // Only the height decides: the bar takes width, never height.
  g.barShown = g.contentHeight > g.area.bottom - g.area.top;
  if (g.barShown) {
    g.area.right -= kBarAllowance;
    g.bar = RECT{g.area.right, g.area.top, g.area.right + barWidth, control.bottom};
  }
  g.header = RECT{g.area.left, control.top, g.area.right, control.top + headerHeight};
  return g;
}

RECT ListRow(const RECT& area, int index, int rowHeight) {
  const int top = area.top + index * rowHeight;
  return RECT{area.left, top, area.right, top + rowHeight};
}

std::vector<RECT> ListCells(const RECT& row, const std::vector<int>& columnWidths) {
  std::vector<RECT> cells;
  cells.reserve(columnWidths.size());
  int x = row.left;
  for (int width : columnWidths) {
    // Both ends are cut, so a column wholly beyond the edge becomes an empty cell but keeps its
    // index. In a row from 0 to 100, widths 60, 60, 40 give 0–60, 60–100 and 100–100.
    const int left = std::min<int>(x, row.right);
    const int right = std::min<int>(x + width, row.right);
    cells.push_back(RECT{left, row.top, right, row.bottom});
    x += width;
  }
  return cells;
}

int ListRowAt(const RECT& area, int y, int offset, int rowHeight, int rowCount) {
  if (rowHeight <= 0 || y < area.top || y >= area.bottom) return -1;
  // With area.top 32, offset 50 and rows of 20, y = 40 gives (8 + 50) / 20 = row 2.
  const int index = (y - area.top + offset) / rowHeight;
  return index < rowCount ? index : -1;
}

int WheelScrollPosition(int position, int minimum, int maximum, int page, unsigned delta) {
  if (maximum - minimum <= 100) return position;
  const int step = page / 8;
  // For 0 to 1000 and a page of 200, the step is 25 and the end 801, so 790 goes to 801 rather
  // than 815. The outer max keeps a downward turn from moving back a position already past the
  // end.
  if (delta & 0x8000) return std::max(position, std::min(position + step, maximum - page + 1));
  return std::min(position, std::max(position - step, minimum));
}
