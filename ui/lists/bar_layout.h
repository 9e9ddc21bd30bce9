#pragma once
// The arithmetic of the list and bar controls: where tool-bar items and
// tabs go, how wide a tab is, how a list view splits its rectangle into
// header, rows and scroll bar, and where the wheel takes a scroll position.
// Pure: no window or device context is involved.

#include <windows.h>

#include <vector>

// Where a remembered index (selection, hot item) points after the item at
// `removed` went: the same item, or -1 when that one was removed.
int IndexAfterRemoval(int remembered, int removed);

// A tab is its text's width plus 35 pixels, but never narrower than 80 for
// texts under 45 pixels.
int TabWidth(int textWidth);

// Tabs side by side from the control's left edge, each as high as the
// control; hidden tabs get an empty rectangle.
std::vector<RECT> PlaceTabs(const RECT& control, const std::vector<int>& widths, const std::vector<bool>& visible);

struct ToolBarSlot {
  int width = 0;  // the image width, or the separator part's width
  bool visible = true;
};

// Visible items left to right from left + spacing, each advancing the next
// by its width and twice the spacing, vertically centred on the image
// height and moved down by `topOffset`; hidden items get an empty rectangle.
std::vector<RECT> PlaceToolBarItems(const RECT& bar, const std::vector<ToolBarSlot>& slots, int spacing,
                                    int imageHeight, int topOffset);

// Header columns from the left edge, each its width wide and `height` high.
std::vector<RECT> PlaceColumns(const RECT& header, const std::vector<int>& widths, int height);

// The pieces of a list view: the header on top, the list area below it and,
// when the rows do not fit, the scroll bar at the area's right edge.
struct ListGeometry {
  RECT header{};
  RECT area{};
  bool barShown = false;
  RECT bar{};
  int contentHeight = 0;  // all rows together
};
// `barWidth` is what the bar is drawn as; the area gives up a fixed 30
// pixels to it.
ListGeometry PlaceList(const RECT& control, int headerHeight, int barWidth, int rowCount, int rowHeight);

// Row `index` of a list whose area is `area`, before scrolling.
RECT ListRow(const RECT& area, int index, int rowHeight);
// The cells of a row: the column widths from the row's left edge, cut at the
// row's right edge.
std::vector<RECT> ListCells(const RECT& row, const std::vector<int>& columnWidths);
// The row under `y` (client coordinates) when the list is scrolled by
// `offset`, or -1.
int ListRowAt(const RECT& area, int y, int offset, int rowHeight, int rowCount);

// The scroll position after one wheel turn. `delta` is the wheel's high word
// as an unsigned 16-bit value: with bit 0x8000 (towards the user) the list
// moves down by page / 8, not beyond maximum - page + 1, otherwise up by
// page / 8, not below the minimum. Ranges of 100 or less do not scroll.
int WheelScrollPosition(int position, int minimum, int maximum, int page, unsigned delta);
