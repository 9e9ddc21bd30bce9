// Input routing of a host element: hover tracking with enter and exit
// events, clicks, presses and keyboard focus, keys, the wheel and the cursor.
// The host keeps the hover chain (hover-child links from itself down to the
// element under the pointer) and the focus child.

#include <windows.h>

#include <commctrl.h>

#include "ui/tree/ui_object.h"

namespace {

// Button and move messages carry the point as two unsigned 16-bit halves.
POINT PointFromLParam(LPARAM lParam) {
  return POINT{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
}

bool TakesInput(const UIObject* element) { return element->IsEnabled() && element->IsVisible(); }

}  // namespace

UIObject* UIObject::InputTarget() const {
  UIObject* deepest = DeepestHovered();
  return deepest && TakesInput(deepest) ? deepest : nullptr;
}

LRESULT UIObject::Track(UIObject* element, WPARAM keys, POINT* point) {
  if (!PtInRect(&element->rect_, *point)) {
    if (element->hovered_) {
      element->hovered_ = false;
      element->OnMouseExit(keys, point);
      if (element->hoverChild_) Track(element->hoverChild_, keys, point);
      element->hoverChild_ = nullptr;
    }
    return 0;
  }
  if (!element->hovered_) {
    element->hovered_ = true;
    element->OnMouseEnter(keys, point);
  }
  // A child that the pointer has just left gets its exit here.
  if (element->hoverChild_) Track(element->hoverChild_, keys, point);

  UIObject* under = nullptr;
  for (auto child = element->children_.rbegin(); child != element->children_.rend(); ++child) {
    if ((*child)->visible_ && PtInRect(&(*child)->rect_, *point)) {
      under = *child;
      break;
    }
  }
  if (under && under == element->hoverChild_) return 1;
  if (under) Track(under, keys, point);
  element->hoverChild_ = under;
  return element->OnHoverMove(keys, point);
}

LRESULT UIObject::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  // Leave notification is requested once per pass of the pointer.
  if (!tracking_) {
    TRACKMOUSEEVENT request{sizeof request, TME_LEAVE, hwnd_, 0};
    tracking_ = _TrackMouseEvent(&request);
  }
  POINT point = PointFromLParam(lParam);
  Track(this, wParam, &point);
  return DefaultProc(WM_MOUSEMOVE, wParam, lParam);
}

LRESULT UIObject::OnMouseLeave(WPARAM wParam, LPARAM lParam) {
  tracking_ = FALSE;
  if (hovered_) {
    POINT outside{-1, -1};
    hovered_ = false;
    OnMouseExit(wParam, &outside);
    UIObject* link = this;
    while (UIObject* child = link->hoverChild_) {
      link->hoverChild_ = nullptr;
      if (child->hovered_) {
        child->hovered_ = false;
        child->OnMouseExit(wParam, &outside);
      }
      link = child;
    }
  }
  return DefaultProc(WM_MOUSELEAVE, wParam, lParam);
}

LRESULT UIObject::OnLButtonUp(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefaultProc(WM_LBUTTONUP, wParam, lParam);
  POINT point = PointFromLParam(lParam);
  // The element under the pointer at release gets the click, wherever the
  // press began. The hover chain is brought to the release point first: the
  // last move seen may be older (the pointer left the window, or a move was
  // still on its way), and a release outside an element is no click on it.
  Track(this, wParam, &point);
  UIObject* deepest = DeepestHovered();
  if (!deepest) {
    OnClick(wParam, &point);
  } else if (TakesInput(deepest)) {
    deepest->OnClick(wParam, &point);
  }
  return result;
}

LRESULT UIObject::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefaultProc(WM_LBUTTONDOWN, wParam, lParam);
  SetFocus(hwnd_);
  POINT point = PointFromLParam(lParam);
  UIObject* deepest = DeepestHovered();
  if (!deepest) {
    // A press on an empty area takes the focus away from the focused control.
    if (focusChild_) focusChild_->OnFocusLost(nullptr);
    focusChild_ = nullptr;
    OnPress(wParam, &point);
  } else if (TakesInput(deepest)) {
    if (deepest != focusChild_) {
      UIObject* previous = focusChild_;
      if (previous) previous->OnFocusLost(deepest);
      focusChild_ = deepest;
      deepest->OnFocusGained(previous);
    }
    deepest->OnPress(wParam, &point);
  }
  return result;
}

LRESULT UIObject::DefaultThenOwn(UINT message, WPARAM wParam, LPARAM lParam, PointEvent event) {
  const LRESULT result = DefaultProc(message, wParam, lParam);
  POINT point = PointFromLParam(lParam);
  (this->*event)(wParam, &point);
  return result;
}

LRESULT UIObject::DefaultThenFocus(UINT message, WPARAM wParam, LPARAM lParam, KeyEvent event) {
  const LRESULT result = DefaultProc(message, wParam, lParam);
  UIObject* receiver = focusChild_ ? focusChild_ : this;
  (receiver->*event)(wParam, lParam);
  return result;
}

LRESULT UIObject::OnLButtonDblClk(WPARAM wParam, LPARAM lParam) {
  return DefaultThenOwn(WM_LBUTTONDBLCLK, wParam, lParam, &UIObject::OnDoubleClick);
}
LRESULT UIObject::OnRButtonUp(WPARAM wParam, LPARAM lParam) {
  return DefaultThenOwn(WM_RBUTTONUP, wParam, lParam, &UIObject::OnRightClick);
}
LRESULT UIObject::OnRButtonDown(WPARAM wParam, LPARAM lParam) {
  return DefaultThenOwn(WM_RBUTTONDOWN, wParam, lParam, &UIObject::OnRightPress);
}
LRESULT UIObject::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  return DefaultThenFocus(WM_KEYDOWN, wParam, lParam, &UIObject::OnKeyPress);
}
LRESULT UIObject::OnKeyUp(WPARAM wParam, LPARAM lParam) {
  return DefaultThenFocus(WM_KEYUP, wParam, lParam, &UIObject::OnKeyRelease);
}
LRESULT UIObject::OnChar(WPARAM wParam, LPARAM lParam) {
  return DefaultThenFocus(WM_CHAR, wParam, lParam, &UIObject::OnCharInput);
}

LRESULT UIObject::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  const UINT keys = LOWORD(wParam);
  const UINT delta = HIWORD(wParam);  // unsigned: above 32767 is a turn towards the user
  // The wheel message carries screen coordinates; they are passed on as such.
  POINT point{static_cast<LONG>(static_cast<short>(LOWORD(lParam))),
              static_cast<LONG>(static_cast<short>(HIWORD(lParam)))};
  UIObject* deepest = DeepestHovered();
  if (!deepest) {
    OnWheel(keys, delta, &point);
  } else if (TakesInput(deepest)) {
    if (deepest->parent_) deepest->parent_->OnWheel(keys, delta, &point);
    deepest->OnWheel(keys, delta, &point);
  }
  return DefaultProc(WM_MOUSEWHEEL, wParam, lParam);
}

LRESULT UIObject::OnSetCursor(WPARAM wParam, LPARAM lParam) {
  if (OnQueryCursor()) return 1;
  return DefaultProc(WM_SETCURSOR, wParam, lParam);
}

bool UIObject::OnQueryCursor() {
  UIObject* deepest = DeepestHovered();
  if (!deepest) return false;
  if (deepest->OnQueryCursor()) return true;
  if (TakesInput(deepest) && deepest->cursor_) {
    if (::GetCursor() != deepest->cursor_) ::SetCursor(deepest->cursor_);
    return true;
  }
  return false;
}

// The bases of these hand the event to the element under the pointer.
LRESULT UIObject::OnClick(WPARAM keys, POINT* point) { return HandOn(&UIObject::OnClick, keys, point); }
LRESULT UIObject::OnDoubleClick(WPARAM keys, POINT* point) { return HandOn(&UIObject::OnDoubleClick, keys, point); }
LRESULT UIObject::OnRightClick(WPARAM keys, POINT* point) { return HandOn(&UIObject::OnRightClick, keys, point); }
LRESULT UIObject::OnRightPress(WPARAM keys, POINT* point) { return HandOn(&UIObject::OnRightPress, keys, point); }

LRESULT UIObject::HandOn(PointEvent event, WPARAM keys, POINT* point) {
  if (UIObject* target = InputTarget()) (target->*event)(keys, point);
  return 0;
}

LRESULT UIObject::OnKeyRelease(WPARAM virtualKey, LPARAM keyData) {
  if (UIObject* target = InputTarget()) target->OnKeyRelease(virtualKey, keyData);
  return 0;
}

LRESULT UIObject::OnPress(WPARAM, POINT*) { return 0; }
LRESULT UIObject::OnHoverMove(WPARAM, POINT*) { return 0; }
LRESULT UIObject::OnMouseEnter(WPARAM, POINT*) { return 0; }
LRESULT UIObject::OnMouseExit(WPARAM, POINT*) { return 0; }
LRESULT UIObject::OnWheel(UINT, UINT, POINT*) { return 0; }
LRESULT UIObject::OnKeyPress(WPARAM, LPARAM) { return 0; }
LRESULT UIObject::OnCharInput(WPARAM, LPARAM) { return 0; }
LRESULT UIObject::OnFocusLost(UIObject*) { return 0; }
LRESULT UIObject::OnFocusGained(UIObject*) { return 0; }
