#pragma once
// UICheckBoxEx: a check box with a separate look for each value: the skin
// gives five state parts under "Unchecked" and five under "Checked". It
// reacts like UICheckBox.

#include "ui/controls/check_box.h"

class UICheckBoxEx : public UICheckBox {
 public:
  // The kind field keeps the check box's number (10).
  UICheckBoxEx() = default;

  // "id", "size", "Unchecked/<state>", "Checked/<state>" and the "Text" node
  // as the check box reads it. Returns true.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  // The part of the visual state (lighted, pressed, else normal; grayed when
  // disabled) from the set of the current value.
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

  const SkinPart& GetCheckedPart(int state) const { return checkedParts_[state]; }

 private:
  // The parts shown while checked; the inherited ones while unchecked.
  SkinPart checkedParts_[kStateCount];
};
