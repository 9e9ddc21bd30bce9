/*
 * Draws a progress bar as two layers, the background and then a foreground whose width is worked
 * out anew from the position and range at each paint. The setters only store values and
 * invalidate, so the next paint picks them up.
 */
#include "ui/controls/progress.h"

#include <climits>

#include "ui/controls/control_kinds.h"
#include "ui/controls/control_skin.h"
#include "ui/skin/skin_paint.h"

int ProgressFilledWidth(int width, int position, int minimum, int maximum) {
  // Also keeps the division below from dividing by zero.
  if (maximum <= minimum) return 0;
  // 64 bits, so that large positions do not wrap around.
  const long long filled = static_cast<long long>(width) * position / (static_cast<long long>(maximum) - minimum);
  // With width 200 and range 0 to 100, position 50 gives 100 and position 150 gives 300. Limiting
  // the result to half the int range leaves Paint room to add the bar's left edge without
  // overflow.
  return static_cast<int>(filled > INT_MAX / 2 ? INT_MAX / 2 : filled < INT_MIN / 2 ? INT_MIN / 2 : filled);
}

UIProgress::UIProgress() { kind_ = kKindProgress; }

bool UIProgress::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin->FindNode(path, base);
  LoadIdAndSize(skin, node, this);
  background_ = skin->GetImagePart("bkgnd", node);
  foreground_ = skin->GetImagePart("frgnd", node);
  return true;
}

void UIProgress::Paint(HDC dc, const RECT*, const RECT*) {
  DrawSkinPart(rect_, background_, dc);
  const int filled = ProgressFilledWidth(rect_.right - rect_.left, position_, minimum_, maximum_);
  // Past the range the part reaches beyond the bar; the bar's clip cuts it.
  DrawSkinPart(RECT{rect_.left, rect_.top, rect_.left + filled, rect_.bottom}, foreground_, dc);
}

void UIProgress::SetProgress(int position) {
  InterlockedExchange(&position_, position);
  Invalidate(nullptr, true);
}

// Both limits start at 0, an empty range, so no filled part shows until this has been called.
void UIProgress::ResetRange() {
  minimum_ = 0;
  maximum_ = 100;
  Invalidate(nullptr, true);
}
