/*
 * Turns a click into a call of Drop and works out the button's look afresh once Drop returns.
 */
#include "ui/controls/drop_button.h"

#include "ui/controls/control_kinds.h"

UIDropButton::UIDropButton() { kind_ = kKindDropButton; }

LRESULT UIDropButton::OnClick(WPARAM, POINT*) {
  // Set before Drop, because OnMouseExit may be called while Drop is still running and checks this
  // flag.
  dropped_ = true;
  Drop();
  dropped_ = false;
  // The pointer may have moved anywhere while the drop ran.
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(GetHostWindow(), &cursor);
  // rect_ is in the host's client coordinates, hence the conversion above.
  state_ = PtInRect(&rect_, cursor) ? VisualState::kLighted : VisualState::kNormal;
  Invalidate(nullptr, true);
  return 0;
}

LRESULT UIDropButton::OnMouseExit(WPARAM keys, POINT* point) {
  if (dropped_) return 0;
  return UIButton::OnMouseExit(keys, point);
}

void UIDropButton::Drop() { SendToHost(WM_COMMAND, LOWORD(id_), 0); }
