/*
 * Implements the shared behaviour of boxes that can be checked. The mouse handlers change only the
 * passing visual state, while the checked value is kept apart from it in checked_; Paint combines
 * the two with the enabled flag to choose one skin entry for both part and text.
 */
#include "ui/controls/toggle_box.h"

#include "ui/skin/skin_paint.h"

bool UIToggleBox::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin->FindNode(path, base);
  LoadIdAndSize(skin, node, this);
  LoadStateSkin(skin, node, skin_);
  return true;
}

void UIToggleBox::Paint(HDC dc, const RECT*, const RECT*) {
  int index = kStateNormal;
  // Lighted is tested before checked_, so a checked box in that state would look unchecked;
  // OnMouseEnter therefore gives checked boxes the pressed state.
  if (state_ == VisualState::kLighted)
    index = kStateLighted;
  else if (state_ == VisualState::kPressed || checked_)
    index = kStatePressed;
  if (!enabled_) index = kStateGrayed;
  DrawSkinPart(rect_, skin_.parts[index], dc);
  if (!text_.empty()) DrawSkinText(ShrinkBy(rect_, skin_.margins), text_.c_str(), nullptr, dc, skin_.styles[index]);
}

void UIToggleBox::ChangeState(VisualState state) {
  if (state_ == state) return;
  state_ = state;
  Invalidate(nullptr, true);
}

LRESULT UIToggleBox::OnMouseEnter(WPARAM, POINT*) {
  if (TakesInput() && state_ != VisualState::kLighted)
    ChangeState(checked_ ? VisualState::kPressed : VisualState::kLighted);
  return 0;
}

LRESULT UIToggleBox::OnMouseExit(WPARAM, POINT*) {
  // A checked box still shows the pressed part afterwards, because Paint also looks at checked_.
  if (TakesInput()) ChangeState(VisualState::kNormal);
  return 0;
}

LRESULT UIToggleBox::OnPress(WPARAM, POINT*) {
  if (TakesInput()) ChangeState(VisualState::kPressed);
  return 0;
}

// The second press of a fast pair arrives as a double click and has to count as a press too.
LRESULT UIToggleBox::OnDoubleClick(WPARAM keys, POINT* point) { return OnPress(keys, point); }

bool UIToggleBox::OnShowChanged(bool) {
  state_ = VisualState::kNormal;
  return true;
}

void UIToggleBox::SetText(const wchar_t* text) {
  text_ = text ? text : L"";
  Invalidate(nullptr, true);
}

void UIToggleBox::SetCheck(bool checked) {
  checked_ = checked ? 1 : 0;
  state_ = VisualState::kNormal;
  Invalidate(nullptr, true);
}
