/*
 * Flips the value on an accepted click, then repaints and notifies.
 */
#include "ui/controls/check_box.h"

#include "ui/controls/control_kinds.h"

UICheckBox::UICheckBox() { kind_ = kKindCheckBox; }

LRESULT UICheckBox::OnClick(WPARAM, POINT*) {
  if (!TakesInput() || state_ == VisualState::kLighted) return 0;
  // Stays lighted when just unchecked; a newly checked box becomes pressed, so the next click
  // passes the test above.
  state_ = VisualState::kLighted;
  checked_ = !checked_;
  if (checked_) state_ = VisualState::kPressed;
  Invalidate(nullptr, true);
  if (parent_)
    NotifyParentOfClick(this);
  else
    NotifyHostOfClick(this);
  return 0;
}
