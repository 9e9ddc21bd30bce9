/*
 * Lays out, paints and drags the thumb of a vertical scroll bar. Layout derives the thumb from the
 * range through ThumbRect, and the page areas are whatever the thumb leaves free above and below
 * it. During a drag the flow reverses: the mouse moves the thumb, and TrackPosition turns the
 * thumb's place into a position for the parent. The bar does not change range_.position itself;
 * the owner does so through SetPosition.
 */
#include "ui/controls/scroll_bar.h"

#include <algorithm>

#include "ui/controls/capture_loop.h"

#include "ui/skin/skin_paint.h"

namespace {
// How far left or right of the track a drag still moves the thumb.
constexpr int kDragReach = 96;
}  // namespace

UIScrollBar::UIScrollBar() = default;  // the kind field stays 0

bool UIScrollBar::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin->FindNode(path, base);
  thumbPart_ = skin->GetImagePart("thumb", node);
  trackPart_ = skin->GetImagePart("trackbar", node);
  return true;
}

void UIScrollBar::Layout() {
  UIObject::Layout();
  // The arrows have no height: the track is the whole bar.
  upArrow_ = RECT{rect_.left, rect_.top, rect_.right, rect_.top};
  downArrow_ = RECT{rect_.left, rect_.bottom, rect_.right, rect_.bottom};
  track_ = RECT{rect_.left, upArrow_.bottom, rect_.right, downArrow_.top};
  // The old thumb goes in as well, since with page 0 ThumbRect may decide to keep it.
  thumb_ = ThumbRect(range_, track_, minThumbLength_, thumb_);
  UpdatePageAreas();
}

void UIScrollBar::UpdatePageAreas() {
  pageUp_ = RECT{track_.left, track_.top, track_.right, thumb_.top};
  pageDown_ = RECT{track_.left, thumb_.bottom, track_.right, track_.bottom};
}

void UIScrollBar::Paint(HDC dc, const RECT*, const RECT*) {
  DrawSkinPart(track_, trackPart_, dc);
  DrawSkinPart(thumb_, thumbPart_, dc);
}

// The thumb stays where it is until the next Layout.
void UIScrollBar::SetRange(int minimum, int maximum) {
  range_.minimum = minimum;
  range_.maximum = maximum;
}

void UIScrollBar::SetPage(int page) { range_.page = page; }

void UIScrollBar::SetPosition(int position) { range_.position = position; }

LRESULT UIScrollBar::OnPress(WPARAM, POINT* point) {
  const struct {
    const RECT& area;
    int code;
  } areas[] = {{upArrow_, kScrollLineUp}, {downArrow_, kScrollLineDown}, {pageUp_, kScrollPageUp},
               {pageDown_, kScrollPageDown}};
  // The arrows are empty rectangles, which PtInRect never matches, so in practice a press here
  // hits a page area or falls through to the thumb.
  for (const auto& area : areas) {
    if (PtInRect(&area.area, *point)) {
      if (parent_) parent_->OnChildNotify(this, WM_VSCROLL, area.code, 0);
      return 0;
    }
  }
  if (PtInRect(&thumb_, *point)) DragThumb(point->y);
  return 0;
}

void UIScrollBar::DragThumb(int startY) {
  HWND host = GetHostWindow();
  if (!host) return;
  // The anchor and every later y are measured from the bar's top.
  anchor_ = startY - rect_.top;
  // Paints what is pending before the loop takes over the messages.
  UpdateWindow(host);
  RunCaptureLoop(host, [&](const MSG& message) {
    switch (message.message) {
      case WM_LBUTTONUP: return CaptureStep::kEnd;
      case WM_KEYDOWN:  // Escape ends the drag; other keys are dropped
        return message.wParam == VK_ESCAPE ? CaptureStep::kEnd : CaptureStep::kTaken;
      case WM_MOUSEMOVE:
        if (message.hwnd != host) return CaptureStep::kDispatch;
        // The casts keep the sign: with the mouse captured, coordinates can be negative left of or
        // above the window.
        DragStep(static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam)));
        return CaptureStep::kTaken;
      default: return CaptureStep::kDispatch;
    }
  });
  Invalidate(nullptr, true);
}

void UIScrollBar::DragStep(int x, int y) {
  // A move outside this zone leaves both thumb and anchor alone, so the drag resumes from the last
  // accepted point.
  if (y < track_.top || y >= track_.bottom) return;
  if (x < track_.left - kDragReach || x >= track_.right + kDragReach) return;
  const int barY = y - rect_.top;
  const int length = thumb_.bottom - thumb_.top;
  // The thumb moves by the distance from the anchor. With the bar's top at 10, a press at y 30
  // sets the anchor to 20; a move to y 35 gives barY 25 and shifts the thumb down by 5. The inner
  // maximum keeps the upper bound from falling below the lower one, which std::clamp requires.
  const int top = std::clamp(static_cast<int>(thumb_.top + (barY - anchor_)), static_cast<int>(track_.top),
                             (std::max)(static_cast<int>(track_.bottom) - length, static_cast<int>(track_.top)));
  thumb_.top = top;
  thumb_.bottom = top + length;
  UpdatePageAreas();
  trackPosition_ = TrackPosition(range_, track_, thumb_.top, length);
  Invalidate(nullptr, true);
  // Several pixels can stand for the same position, so only a changed one is reported. The
  // position goes above the low 16 bits and the code into them: position 3 is sent as 3 × 65536 +
  // 5 = 196613.
  if (trackPosition_ != lastReported_) {
    lastReported_ = trackPosition_;
    if (parent_)
      parent_->OnChildNotify(this, WM_VSCROLL, static_cast<WPARAM>(trackPosition_) * 65536 + kScrollThumbTrack, 0);
  }
  anchor_ = barY;
}
