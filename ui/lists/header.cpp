/*
 * Keeps the column titles of a list and draws them side by side with splitters between them. The
 * stored widths are the source from which PlaceColumns derives the column rectangles, starting at
 * rect_. Changes to the columns and a newly applied skin go through ColumnsChanged, which places
 * the columns again and asks for a repaint.
 */
#include "ui/lists/header.h"

#include <algorithm>

#include "ui/lists/bar_layout.h"
#include "ui/lists/skin_node.h"
#include "ui/skin/skin_paint.h"

namespace {

constexpr int kSplitterWidth = 2;

}  // namespace

bool UIHeader::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = FindControlNode(skin, path, base);
  // A missing node is not a failure: the header keeps its default height and empty parts.
  if (!node) return true;
  text_ = skin->GetTextStyle("text", node);
  background_ = skin->GetImagePart("bkgnd", node);
  splitter_ = skin->GetImagePart("splitter", node);
  // A skin without a height keeps the default rather than a header of no height.
  const int height = skin->GetInt("height", node);
  if (height > 0) height_ = height;
  ColumnsChanged();
  return true;
}

void UIHeader::PlaceColumns() {
  // The global function needs the ::, since the member of the same name hides it. It returns one
  // rectangle per width, so the index below stays in range.
  const std::vector<RECT> rects = ::PlaceColumns(rect_, ColumnWidths(), height_);
  for (size_t i = 0; i < columns_.size(); ++i) columns_[i].rect = rects[i];
}

void UIHeader::Layout() {
  UIObject::Layout();
  PlaceColumns();
}

void UIHeader::ColumnsChanged() {
  PlaceColumns();
  Invalidate(nullptr, true);
}

void UIHeader::Paint(HDC dc, const RECT* elementRect, const RECT*) {
  DrawSkinPart(*elementRect, background_, dc);
  // Placed again from the current rect_, so the titles match the header's position even if it
  // changed without a Layout call.
  PlaceColumns();
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    if (i > 0) {
      // Centred on the border between two columns: with a column starting at 100, the splitter
      // covers 99 to 101. The first column has no left neighbour and gets none.
      const RECT splitter = {column.rect.left - kSplitterWidth / 2, column.rect.top,
                             column.rect.left + kSplitterWidth / 2, column.rect.bottom};
      DrawSkinPart(splitter, splitter_, dc);
    }
    DrawSkinText(column.rect, column.text.c_str(), nullptr, dc, text_);
  }
}

int UIHeader::AddColumn(const wchar_t* text, int width) {
  Column column;
  if (text) column.text = text;
  // A negative width would move the following columns back over this one.
  column.width = std::max(width, 0);
  columns_.push_back(std::move(column));
  ColumnsChanged();
  return GetColumnCount() - 1;
}

bool UIHeader::RemoveColumn(int index) {
  if (index < 0 || index >= GetColumnCount()) return false;
  columns_.erase(columns_.begin() + index);
  ColumnsChanged();
  return true;
}

void UIHeader::ClearColumns() {
  columns_.clear();
  ColumnsChanged();
}

std::vector<int> UIHeader::ColumnWidths() const {
  std::vector<int> widths;
  widths.reserve(columns_.size());
  for (const Column& column : columns_) widths.push_back(column.width);
  return widths;
}
