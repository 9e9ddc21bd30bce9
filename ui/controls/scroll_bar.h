#pragma once
// UIScrollBar: a vertical scroll bar drawn from the skin ("trackbar" and
// "thumb"). Its owner places it and sets its range; a press on a page area
// and every step of a thumb drag are reported to the parent's OnChildNotify
// as WM_VSCROLL with a scroll code (scroll_geometry.h), which the owner
// turns into a new position.

#include "ui/controls/scroll_geometry.h"
#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UIScrollBar : public UIObject {
 public:
  UIScrollBar();

  // "thumb" and "trackbar" only: the owner places the bar (as wide as the
  // "trackbar" part). Returns true.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  // The element layout, then the thumb and the page areas.
  void Layout() override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  // Page areas report their codes; the thumb is dragged with the mouse
  // captured until the button goes up, the capture is lost or Escape.
  LRESULT OnPress(WPARAM keys, POINT* point) override;

  void SetRange(int minimum, int maximum);
  void SetPage(int page);
  // Stores the position; the owner lays the bar out and repaints it.
  void SetPosition(int position);
  void SetMinThumbLength(int length) { minThumbLength_ = length; }
  const ScrollRange& GetRange() const { return range_; }
  int GetPosition() const { return range_.position; }
  int GetTrackPosition() const { return trackPosition_; }
  int GetMinThumbLength() const { return minThumbLength_; }
  const RECT& GetThumbRect() const { return thumb_; }
  const RECT& GetTrackRect() const { return track_; }
  const RECT& GetPageUpRect() const { return pageUp_; }
  const RECT& GetPageDownRect() const { return pageDown_; }
  const SkinPart& GetTrackPart() const { return trackPart_; }

 private:
  // The page areas follow the thumb.
  void UpdatePageAreas();
  // Runs the drag loop: moves of the captured mouse move the thumb.
  void DragThumb(int startY);
  // One move of the drag to client y `y`, x `x`.
  void DragStep(int x, int y);

  ScrollRange range_;
  int trackPosition_ = 0;
  int anchor_ = 0;
  int lastReported_ = -1;
  RECT upArrow_{}, downArrow_{}, thumb_{}, track_{}, pageUp_{}, pageDown_{};
  int minThumbLength_ = 16;
  SkinPart thumbPart_;
  SkinPart trackPart_;
};
