// Invalidation, the back buffer and the two paint pipelines of a host:
// plain windows (WM_PAINT, copied to the screen with BitBlt) and
// per-pixel-alpha layered windows (WM_UI_REDRAWLAYERED, UpdateLayeredWindow).

#include "ui/tree/alpha_clear.h"
#include "ui/tree/ui_object.h"

namespace {

// Selects a clip region equal to `area`; the caller's SaveDC/RestoreDC undoes it.
void ClipTo(HDC dc, const RECT& area) {
  // SelectClipRgn works with a copy, so the region may be destroyed on return. It replaces the
  // clip already in the DC rather than narrowing it, so callers pass an area that is already fully
  // intersected.
  UniqueRegion region(CreateRectRgnIndirect(&area));
  SelectClipRgn(dc, region.get());
}

}  // namespace

void UIObject::Paint(HDC, const RECT*, const RECT*) {}

void UIObject::Invalidate(const RECT* area, bool erase) {
  // All rectangles in the tree use host client coordinates, so an area travels up unchanged. The
  // first windowless element turns null into its own rectangle; otherwise the host would repaint
  // everything.
  if (!hwnd_) {
    if (parent_) parent_->Invalidate(area ? area : &rect_, erase);
    return;
  }
  // Requests raised while a resize is laid out are dropped; OnWindowPosChanged repaints a layered
  // host once afterwards.
  if (!IsWindowVisible(hwnd_) || resizing_) return;
  if (layered_) {
    // Another thread's area may not outlive a send that times out; such a
    // caller gets a full repaint instead.
    if (GetWindowThreadProcessId(hwnd_, nullptr) != GetCurrentThreadId()) area = nullptr;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd_, WM_UI_REDRAWLAYERED, reinterpret_cast<WPARAM>(area), 0, SMTO_BLOCK, 0, &result);
  } else {
    InvalidateRect(hwnd_, area, erase ? TRUE : FALSE);
  }
}

bool UIObject::EnsureBackBuffer() {
  return buffer_.Ensure(hwnd_, rect_.right - rect_.left, rect_.bottom - rect_.top, layered_ != FALSE, DefaultFont(),
                        backgroundBrush_.get());
}

HDC UIObject::GetPaintDC() {
  if (hwnd_) {
    EnsureBackBuffer();
    return buffer_.dc();
  }
  return parent_ ? parent_->GetPaintDC() : nullptr;
}

void UIObject::PaintChildren(UIObject* element, HDC dc, const RECT& clip) {
  RECT insideElement{};
  // With an element at (0,0,100,100), a clip of (0,0,90,100) and a child at (80,0,140,50), the
  // child may draw only in (80,0,90,50). An empty intersection skips the whole subtree.
  if (!IntersectRect(&insideElement, &element->rect_, &clip)) return;
  for (UIObject* child : element->children_) {
    if (!child->visible_) continue;
    RECT childClip{};
    if (!IntersectRect(&childClip, &child->rect_, &insideElement)) continue;
    const int saved = SaveDC(dc);
    ClipTo(dc, childClip);
    child->Paint(dc, &child->rect_, &childClip);
    // Restored before descending, so nothing the child selected into the DC reaches its
    // descendants or later siblings, which paint over it.
    RestoreDC(dc, saved);
    PaintChildren(child, dc, childClip);
  }
}

LRESULT UIObject::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint{};
  HDC windowDc = BeginPaint(hwnd_, &paint);
  // BeginPaint and EndPaint must run even when nothing is drawn: they validate the update region,
  // and without that WM_PAINT would keep coming.
  if (layered_ || IsRectEmpty(&paint.rcPaint)) {
    EndPaint(hwnd_, &paint);
    return 0;
  }
  EnsureBackBuffer();
  HDC dc = buffer_.dc();
  const RECT& area = paint.rcPaint;
  const int saved = SaveDC(dc);
  ClipTo(dc, area);
  if (backgroundBrush_) FillRect(dc, &area, backgroundBrush_.get());
  Paint(dc, &rect_, &area);
  PaintChildren(this, dc, area);
  RestoreDC(dc, saved);
  BitBlt(windowDc, area.left, area.top, area.right - area.left, area.bottom - area.top, dc, area.left, area.top,
         SRCCOPY);
  EndPaint(hwnd_, &paint);
  return 0;
}

BOOL UIObject::RedrawLayered(const RECT* requested) {
  if (!layered_) return FALSE;
  RECT area{};
  GetClientRect(hwnd_, &area);
  if (requested && !IntersectRect(&area, &area, requested)) return FALSE;
  if (IsRectEmpty(&area)) return FALSE;

  EnsureBackBuffer();
  HDC dc = buffer_.dc();
  // What nobody draws in the area stays fully transparent.
  ClearAlpha(buffer_.bits(), buffer_.width(), buffer_.height(), buffer_.stride(), area);
  const int saved = SaveDC(dc);
  ClipTo(dc, area);
  if (backgroundBrush_) FillRect(dc, &area, backgroundBrush_.get());
  Paint(dc, &rect_, &area);
  PaintChildren(this, dc, area);

  RECT window{};
  GetWindowRect(hwnd_, &window);
  POINT position{window.left, window.top};
  SIZE size{window.right - window.left, window.bottom - window.top};
  POINT source{0, 0};
  // A constant alpha of 255 leaves the transparency to the per-pixel alpha alone.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL updated = UpdateLayeredWindow(hwnd_, nullptr, &position, &size, dc, &source, 0, &blend, ULW_ALPHA);
  RestoreDC(dc, saved);
  return updated;
}

LRESULT UIObject::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_UI_REDRAWLAYERED) {
    RedrawLayered(reinterpret_cast<const RECT*>(wParam));
    return 0;
  }
  return CHWindow::DefaultProc(message, wParam, lParam);
}

// Nonzero reports the background as erased. OnPaint fills it in the buffer instead, which avoids
// flicker.
LRESULT UIObject::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT UIObject::OnWindowPosChanged(WPARAM wParam, LPARAM lParam) {
  const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (position && !(position->flags & (SWP_NOSIZE | SWP_NOCOPYBITS))) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!EqualRect(&client, &rect_)) {
      // The new rectangle must be stored before Relayout, since children are placed from their
      // parent's rectangle.
      rect_ = client;
      resizing_ = TRUE;
      Relayout(this);
      OnSized();
    }
  }
  // The flag stays set through default processing, so messages sent from there cannot trigger
  // repaints either.
  const LRESULT result = DefaultProc(WM_WINDOWPOSCHANGED, wParam, lParam);
  if (resizing_) {
    resizing_ = FALSE;
    if (layered_) Invalidate(nullptr, true);
  }
  return result;
}

LRESULT UIObject::OnShowWindow(WPARAM wParam, LPARAM lParam) {
  if (wParam && layered_ && !shownOnce_) {
    shownOnce_ = TRUE;
    // Sent directly because the window is not visible yet and Invalidate would drop the request.
    // The zero wParam asks for the full client area.
    SendMessageW(hwnd_, WM_UI_REDRAWLAYERED, 0, 0);
  }
  return DefaultProc(WM_SHOWWINDOW, wParam, lParam);
}
