/*
 * Loads two sets of state parts and paints from the one matching the checked value, with text
 * styles and margins common to both.
 */
#include "ui/controls/check_box_ex.h"

#include <string>

#include "ui/skin/skin_paint.h"

bool UICheckBoxEx::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin ? skin->FindNode(path, base) : nullptr;
  // Without a skin or node the current look is kept, and this still counts as success.
  if (!node) return true;
  // The "Text" node as the check box reads it; the parts come from the two sets.
  StateSkin text;
  LoadStateSkin(skin, node, text);
  LoadIdAndSize(skin, node, this);
  // One index means the same state in both part sets and the styles, which lets Paint use it for
  // all three.
  for (int i = 0; i < kStateCount; ++i) {
    skin_.parts[i] = skin->GetImagePart((std::string("Unchecked/") + kStateKeys[i]).c_str(), node);
    checkedParts_[i] = skin->GetImagePart((std::string("Checked/") + kStateKeys[i]).c_str(), node);
    skin_.styles[i] = text.styles[i];
  }
  skin_.margins = text.margins;
  return true;
}

void UICheckBoxEx::Paint(HDC dc, const RECT*, const RECT*) {
  int index = kStateNormal;
  if (state_ == VisualState::kLighted || state_ == VisualState::kPressed) index = static_cast<int>(state_);
  // Comes last so that grayed wins over lighted and pressed.
  if (!enabled_) index = kStateGrayed;
  DrawSkinPart(rect_, checked_ ? checkedParts_[index] : skin_.parts[index], dc);
  if (!text_.empty()) DrawSkinText(ShrinkBy(rect_, skin_.margins), text_.c_str(), nullptr, dc, skin_.styles[index]);
}
