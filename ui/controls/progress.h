#pragma once
// UIProgress: a horizontal progress bar: the "bkgnd" part over the whole bar
// and the "frgnd" part over the filled share. Its position may be set from
// any thread.

#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UIProgress : public UIObject {
 public:
  UIProgress();

  // "id", "size", "bkgnd", "frgnd". Returns true.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

  // Stores the position (not clamped: a position past the range fills past
  // the bar's end, which its clip cuts) and repaints.
  void SetProgress(int position);
  // Range 0 to 100; repaints.
  void ResetRange();
  int GetPosition() const { return position_; }
  int GetMinimum() const { return minimum_; }
  int GetMaximum() const { return maximum_; }

 private:
  volatile LONG position_ = 0;  // one plain 32-bit store between threads
  int maximum_ = 0;
  int minimum_ = 0;
  SkinPart background_;
  SkinPart foreground_;
};

// Width of the filled part of a bar `width` wide: width × position /
// (maximum − minimum), multiplied first; 0 for an empty range.
int ProgressFilledWidth(int width, int position, int minimum, int maximum);
