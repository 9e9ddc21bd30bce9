#pragma once
// UIListView: rows of text cells under a column header, in alternating
// bands, one row selectable by a press. When the rows are taller than the
// list area a scroll bar appears at the right; the bar and the wheel scroll
// the rows. Its kind field stays 0.
//
// Columns and rows are added by code: AddColumn and AddRow append,
// RemoveColumn, RemoveRow, ClearColumns and ClearRows take them away.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/controls/scroll_bar.h"
#include "ui/lists/header.h"
#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UIListView : public UIObject {
 public:
  static constexpr int kDefaultRowHeight = 28;
  static constexpr COLORREF kTextColor = 0xFFFFFF;
  // Centred, vertically centred, single line, word ellipsis.
  static constexpr UINT kTextFormat = 0x40025;

  struct Cell {
    RECT rect{};  // empty for a text beyond the last column
    std::wstring text;
  };
  struct Row {
    RECT rect{};  // before scrolling
    std::vector<Cell> cells;
  };

  // Makes the header and the (hidden) scroll bar children.
  UIListView();

  // Sets the layout spec to (0, 0, 200, 200), then reads "Header" and
  // "ScrollBar" into the children and "Item/odd", "Item/even",
  // "Item/selected" and "Item/height" (kept at 28 when the skin gives none).
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  void Layout() override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  // The row under the point becomes the selected one (none below the last
  // row); nothing is sent.
  LRESULT OnPress(WPARAM keys, POINT* point) override;
  LRESULT OnWheel(UINT keys, UINT delta, POINT* point) override;
  // WM_VSCROLL from the own bar scrolls; everything else goes up the tree.
  LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) override;

  // --- Columns (kept by the header) ---
  int AddColumn(const wchar_t* text, int width);
  bool RemoveColumn(int index);
  void ClearColumns();
  int GetColumnCount() const { return header_->GetColumnCount(); }

  // --- Rows; each returns false for an index out of range ---
  // One text per column; returns the new row's index.
  int AddRow(const std::vector<std::wstring>& texts);
  bool RemoveRow(int index);
  void ClearRows();
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  const Row& GetRow(int index) const { return rows_.at(static_cast<size_t>(index)); }
  // -1 selects none; nothing is sent.
  void SelectRow(int index);
  int GetSelectedRow() const { return selected_; }

  int GetScrollOffset() const { return scrollOffset_; }
  int GetRowHeight() const { return rowHeight_; }
  const RECT& GetListArea() const { return area_; }
  UIHeader* GetHeader() const { return header_; }
  UIScrollBar* GetScrollBar() const { return bar_; }

 private:
  // Places header, bar, rows and cells and decides whether the bar shows.
  void LayoutList();
  void ContentChanged();
  // Stores the position in the bar and scrolls the rows to it.
  void ScrollTo(int position);

  UIHeader* header_;   // owned as a child
  UIScrollBar* bar_;   // owned as a child
  std::vector<Row> rows_;
  RECT area_{};
  int rowHeight_ = kDefaultRowHeight;
  int selected_ = -1;
  int scrollOffset_ = 0;
  SkinPart odd_;
  SkinPart even_;
  SkinPart selectedPart_;
};
