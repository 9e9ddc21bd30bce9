#pragma once
// UIRadioBox: one box of a group: selecting it clears the other radio boxes
// of the same parent. A click on an unchecked box is reported both to the
// parent chain and to the owning window; a click on a checked one does
// nothing.

#include "ui/controls/toggle_box.h"

class UIRadioBox : public UIToggleBox {
 public:
  UIRadioBox();
  LRESULT OnClick(WPARAM keys, POINT* point) override;
  // Unchecks (normal state, repainted, not notified) every other child of
  // the parent whose kind is the radio box's.
  virtual void ClearSiblings();
};
