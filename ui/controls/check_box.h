#pragma once
// UICheckBox: a two-state box with a text. A click toggles it and is
// reported to the parent chain, or to the owning window when the box has no
// parent.

#include "ui/controls/toggle_box.h"

class UICheckBox : public UIToggleBox {
 public:
  UICheckBox();
  // A release over a box entered with the button already down (lighted)
  // does not toggle an unchecked box; over a checked one (pressed) it does.
  LRESULT OnClick(WPARAM keys, POINT* point) override;
};
