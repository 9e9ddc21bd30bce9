/*
 * Shows rows of text in columns below a header, with a scroll bar when they do not fit. Changes to
 * rows or columns end in ContentChanged, where LayoutList divides the control, places the header
 * and bar, and computes the row and cell rectangles. Those rectangles stay unscrolled: Paint
 * subtracts scrollOffset_ and OnPress passes it to ListRowAt. The wheel and the bar both scroll
 * through ScrollTo, which keeps the bar's position and scrollOffset_ equal.
 */
#include "ui/lists/list_view.h"

#include <algorithm>

#include "ui/lists/bar_layout.h"
#include "ui/lists/skin_node.h"
#include "ui/skin/skin_paint.h"

namespace {

int Height(const RECT& r) { return r.bottom - r.top; }
int Width(const RECT& r) { return r.right - r.left; }

// Places a child at `r` (client coordinates), counted from the list's
// top-left corner whatever the signs.
void PlaceChild(UIObject* child, const RECT& list, const RECT& r) {
  child->SetFixedOrigin();
  // The spec is relative to the list: with the list at 10, 20, a rectangle starting at 10, 52 gets
  // the origin 0, 32.
  child->SetSpec(LayoutSpec{r.left - list.left, r.top - list.top, Width(r), Height(r)});
  child->Layout();
}

}  // namespace

UIListView::UIListView() : header_(new UIHeader), bar_(new UIScrollBar) {
  // Hidden until LayoutList finds that the rows do not fit.
  bar_->SetVisible(false);
  AddChild(header_, this);
  AddChild(bar_, this);
}

bool UIListView::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  spec_ = LayoutSpec{0, 0, 200, 200};
  const Json::Value* node = FindControlNode(skin, path, base);
  if (!node) return true;
  // Header and bar are skinned before ContentChanged below, because the layout uses the header's
  // height and the width of the bar's track part.
  if (skin->FindNode("Header", node)) header_->ApplySkin(skin, "Header", node);
  if (skin->FindNode("ScrollBar", node)) bar_->ApplySkin(skin, "ScrollBar", node);
  odd_ = skin->GetImagePart("Item/odd", node);
  even_ = skin->GetImagePart("Item/even", node);
  selectedPart_ = skin->GetImagePart("Item/selected", node);
  // A skin without a row height keeps the default rather than rows of no height.
  const int height = skin->GetInt("Item/height", node);
  if (height > 0) rowHeight_ = height;
  ContentChanged();
  return true;
}

void UIListView::Layout() {
  UIObject::Layout();
  LayoutList();
}

void UIListView::LayoutList() {
  const ListGeometry g =
      PlaceList(rect_, header_->GetHeight(), bar_->GetTrackPart().bgWidth, GetRowCount(), rowHeight_);
  area_ = g.area;
  PlaceChild(header_, rect_, g.header);
  if (g.barShown) {
    const int page = Height(g.area);
    bar_->SetRange(0, g.contentHeight);
    bar_->SetPage(page);
    // Fewer rows may leave the old position beyond the end: the last place a
    // drag or the wheel can reach is maximum - page + 1.
    bar_->SetPosition(std::max(0, std::min(bar_->GetPosition(), g.contentHeight - page + 1)));
    PlaceChild(bar_, rect_, g.bar);
    if (!bar_->IsVisible()) bar_->SetVisible(true);
    // Taken from the bar after the clamping, so the rows are drawn at the position the bar shows.
    scrollOffset_ = bar_->GetPosition();
  } else {
    if (bar_->IsVisible()) bar_->SetVisible(false);
    // An empty range: the wheel rule then leaves the rows alone.
    bar_->SetRange(0, 0);
    bar_->SetPosition(0);
    scrollOffset_ = 0;
  }
  const std::vector<int> widths = header_->ColumnWidths();
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    row.rect = ListRow(area_, static_cast<int>(i), rowHeight_);
    const std::vector<RECT> cells = ListCells(row.rect, widths);
    // A row may have more texts than there are columns. The surplus cells get an empty rectangle,
    // which Paint skips, and their text returns once a column is added.
    for (size_t j = 0; j < row.cells.size(); ++j) row.cells[j].rect = j < cells.size() ? cells[j] : RECT{};
  }
}

void UIListView::ContentChanged() {
  LayoutList();
  Invalidate(nullptr, true);
}

void UIListView::Paint(HDC dc, const RECT*, const RECT*) {
  if (rowHeight_ <= 0 || IsRectEmpty(&area_)) return;
  const int saved = SaveDC(dc);
  // Scrolled rows stay inside the list area, off the header.
  IntersectClipRect(dc, area_.left, area_.top, area_.right, area_.bottom);
  int band = 0;
  // Fills the area with stripes first, so that the space below a short list is striped too.
  // Unscrolled, band and row numbers agree, and the pattern continues after the last row.
  for (int top = area_.top; top < area_.bottom; top += rowHeight_, ++band) {
    DrawSkinPart(RECT{area_.left, top, area_.right, top + rowHeight_}, band % 2 == 0 ? even_ : odd_, dc);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kTextColor);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    RECT shown = row.rect;
    OffsetRect(&shown, 0, -scrollOffset_);
    // Rows scrolled out of the clip area are skipped before any drawing.
    if (!RectVisible(dc, &shown)) continue;
    // Striping goes by row index, not by place on screen, so a row keeps its colour while
    // scrolling.
    const SkinPart& part = static_cast<int>(i) == selected_ ? selectedPart_ : (i % 2 == 0 ? even_ : odd_);
    DrawSkinPart(shown, part, dc);
    for (const Cell& cell : row.cells) {
      if (IsRectEmpty(&cell.rect) || cell.text.empty()) continue;
      RECT text = cell.rect;
      OffsetRect(&text, 0, -scrollOffset_);
      DrawTextW(dc, cell.text.c_str(), static_cast<int>(cell.text.size()), &text, kTextFormat);
    }
  }
  // Also undoes the clipping, background mode and text colour set above.
  RestoreDC(dc, saved);
}

LRESULT UIListView::OnPress(WPARAM, POINT* point) {
  if (!enabled_ || !visible_ || !point) return 0;
  // Presses to the right of the area, where the scroll bar is, leave the selection alone.
  if (point->x < area_.left || point->x >= area_.right) return 0;
  // A press below the last row gives -1 and so clears the selection.
  selected_ = ListRowAt(area_, point->y, scrollOffset_, rowHeight_, GetRowCount());
  Invalidate(nullptr, true);
  return 0;
}

LRESULT UIListView::OnWheel(UINT, UINT delta, POINT*) {
  if (!enabled_ || !visible_) return 0;
  const ScrollRange& range = bar_->GetRange();
  // While the bar is hidden its range is 0 to 0, and the position comes back unchanged.
  const int position = WheelScrollPosition(range.position, range.minimum, range.maximum, range.page, delta);
  if (position != range.position) ScrollTo(position);
  return 0;
}

LRESULT UIListView::OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only scrolling by the own bar is handled here; other notifications go on to the base class.
  if (sender != bar_ || message != WM_VSCROLL) return UIObject::OnChildNotify(sender, message, wParam, lParam);
  ScrollTo(ScrolledPosition(bar_->GetRange(), LOWORD(wParam), bar_->GetTrackPosition()));
  return 0;
}

// Expects a position already limited to the range, as it is stored unchecked. The rows need no new
// layout, since their rectangles do not contain the offset; the bar does, for its new position.
void UIListView::ScrollTo(int position) {
  bar_->SetPosition(position);
  bar_->Layout();
  bar_->Invalidate(nullptr, true);
  scrollOffset_ = position;
  Invalidate(nullptr, true);
}

int UIListView::AddColumn(const wchar_t* text, int width) {
  const int index = header_->AddColumn(text, width);
  // The header has already placed its own columns; this brings the cells of the rows in line with
  // the new widths.
  ContentChanged();
  return index;
}

bool UIListView::RemoveColumn(int index) {
  if (!header_->RemoveColumn(index)) return false;
  ContentChanged();
  return true;
}

void UIListView::ClearColumns() {
  header_->ClearColumns();
  ContentChanged();
}

int UIListView::AddRow(const std::vector<std::wstring>& texts) {
  Row row;
  for (const std::wstring& text : texts) row.cells.push_back(Cell{RECT{}, text});
  rows_.push_back(std::move(row));
  ContentChanged();
  return GetRowCount() - 1;
}

bool UIListView::RemoveRow(int index) {
  if (index < 0 || index >= GetRowCount()) return false;
  rows_.erase(rows_.begin() + index);
  // Keeps the same row selected: with row 5 selected, removing row 2 moves the selection to 4, and
  // removing row 5 clears it. Done before ContentChanged asks for the repaint.
  selected_ = IndexAfterRemoval(selected_, index);
  ContentChanged();
  return true;
}

void UIListView::ClearRows() {
  rows_.clear();
  selected_ = -1;
  ContentChanged();
}

void UIListView::SelectRow(int index) {
  // An index out of range clears the selection instead of being refused. The scroll position stays
  // as it is, so the selected row may be out of view.
  selected_ = index >= 0 && index < GetRowCount() ? index : -1;
  Invalidate(nullptr, true);
}
