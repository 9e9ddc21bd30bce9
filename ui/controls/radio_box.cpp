#include "ui/controls/radio_box.h"

#include "ui/controls/control_kinds.h"

UIRadioBox::UIRadioBox() { kind_ = kKindRadioBox; }

LRESULT UIRadioBox::OnClick(WPARAM, POINT*) {
  if (!TakesInput() || state_ == VisualState::kLighted) return 0;
  // A checked box stays as it is: turning it lighted would show it
  // unchecked under the pointer.
  if (checked_) return 0;
  checked_ = 1;
  state_ = VisualState::kPressed;
  ClearSiblings();
  Invalidate(nullptr, true);
  NotifyParentOfClick(this);
  NotifyHostOfClick(this);
  return 0;
}

void UIRadioBox::ClearSiblings() {
  if (!parent_) return;
  for (UIObject* sibling : parent_->GetChildren()) {
    if (sibling == this || sibling->GetKind() != kKindRadioBox) continue;
    auto* box = dynamic_cast<UIToggleBox*>(sibling);
    if (box && box->IsChecked()) box->SetCheck(false);
  }
}
