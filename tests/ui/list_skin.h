#pragma once
// A small skin package for the list and bar controls, made in memory: every
// state block is a solid colour, so that tests can tell by a pixel which part
// was drawn, and skin_preview draws the same controls for people to look at.
// Nodes below "cfg/Lists": "ToolBar", "Tabs", "Header", "List" (with
// "Header", "ScrollBar" and "Item"), "Drop" and "CheckEx".

#include <windows.h>

#include <string>

namespace list_skin {

// The package bytes (".uir" container).
std::string Package();

// Tool bar: images of 20 x 16 in a strip of three columns and four rows
// (normal, lighted, pressed, disabled); the separator part is 6 wide.
constexpr int kImageWidth = 20, kImageHeight = 16, kStripColumns = 3, kSeparatorWidth = 6;
COLORREF StripColor(int column, int row);
constexpr COLORREF kToolBarBackground = RGB(40, 44, 52);
constexpr COLORREF kSeparator = RGB(120, 124, 132);

constexpr COLORREF kTabsBackground = RGB(30, 33, 40);
constexpr COLORREF kTabNormal = RGB(58, 64, 78);
constexpr COLORREF kTabSelected = RGB(0, 122, 204);

constexpr COLORREF kHeaderBackground = RGB(64, 70, 84);
constexpr COLORREF kHeaderSplitter = RGB(150, 156, 168);
constexpr int kHeaderHeight = 26;

constexpr COLORREF kRowEven = RGB(44, 48, 58);
constexpr COLORREF kRowOdd = RGB(52, 57, 68);
constexpr COLORREF kRowSelected = RGB(204, 84, 48);
constexpr int kRowHeight = 24;
constexpr COLORREF kTrack = RGB(24, 26, 32);
constexpr COLORREF kThumb = RGB(140, 146, 160);
constexpr int kTrackWidth = 12;

// Drop button and check box: one colour per visual state, indexed normal,
// grayed, lighted, pressed, focused.
COLORREF DropColor(int state);
COLORREF CheckExColor(bool checked, int state);

}  // namespace list_skin
