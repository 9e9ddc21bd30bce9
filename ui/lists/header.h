#pragma once
// UIHeader: the column titles above a list: a background, the titles side by
// side and a splitter between each two columns. Its kind field stays 0.
//
// Columns are added by code: AddColumn appends, RemoveColumn and
// ClearColumns take them away. A list view forwards its own column calls
// here, so that its rows follow.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UIHeader : public UIObject {
 public:
  static constexpr int kDefaultHeight = 32;

  struct Column {
    std::wstring text;
    RECT rect{};
    int width = 0;
  };

  // Reads "text", "bkgnd", "splitter" and "height" (kept at 32 when the skin
  // gives none). The owner places the header.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  void Layout() override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

  // --- Columns ---
  // Returns the new column's index; negative widths count as 0.
  int AddColumn(const wchar_t* text, int width);
  // false for an index out of range.
  bool RemoveColumn(int index);
  void ClearColumns();
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  const Column& GetColumn(int index) const { return columns_.at(static_cast<size_t>(index)); }
  std::vector<int> ColumnWidths() const;
  int GetHeight() const { return height_; }

 private:
  void PlaceColumns();
  void ColumnsChanged();

  std::vector<Column> columns_;
  TextStyle text_;
  SkinPart background_;
  SkinPart splitter_;
  int height_ = kDefaultHeight;
};
