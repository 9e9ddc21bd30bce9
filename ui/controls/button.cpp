/*
 * Keeps one visual state per button: pointer events set it, and a change asks for a repaint.
 * Painting turns the state and the enabled flag into one index that selects both the skin part and
 * the text style.
 */
#include "ui/controls/button.h"

#include "ui/controls/control_kinds.h"
#include "ui/skin/skin_paint.h"

UIButton::UIButton() { kind_ = kKindButton; }

bool UIButton::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin->FindNode(path, base);
  LoadIdAndSize(skin, node, this);
  LoadStateSkin(skin, node, skin_);
  return true;
}

void UIButton::Paint(HDC dc, const RECT*, const RECT*) {
  // The cast relies on the lighted and pressed enumerators having the same numbers as the skin's
  // state indexes.
  int index = (state_ == VisualState::kLighted || state_ == VisualState::kPressed) ? static_cast<int>(state_)
                                                                                    : kStateNormal;
  if (!enabled_) index = kStateGrayed;
  DrawSkinPart(rect_, skin_.parts[index], dc);
  if (text_.empty()) return;
  RECT area = ShrinkBy(rect_, skin_.margins);
  // Moves the text one pixel right and down with the pressed look; a disabled button has the
  // grayed index by now and stays put.
  if (index == kStatePressed) OffsetRect(&area, 1, 1);
  DrawSkinText(area, text_.c_str(), nullptr, dc, skin_.styles[index]);
}

void UIButton::ChangeState(VisualState state) {
  if (state_ == state) return;
  state_ = state;
  Invalidate(nullptr, true);
}

LRESULT UIButton::OnMouseEnter(WPARAM, POINT*) {
  if (enabled_ && visible_) ChangeState(VisualState::kLighted);
  return 0;
}

LRESULT UIButton::OnMouseExit(WPARAM, POINT*) {
  // Not tied to the enabled flag, so a button disabled while lighted still returns to normal.
  ChangeState(VisualState::kNormal);
  return 0;
}

LRESULT UIButton::OnPress(WPARAM, POINT*) {
  ChangeState(VisualState::kPressed);
  return 0;
}

LRESULT UIButton::OnDoubleClick(WPARAM keys, POINT* point) { return OnPress(keys, point); }

LRESULT UIButton::OnClick(WPARAM, POINT*) {
  ChangeState(VisualState::kLighted);
  // The receivers may hide or move the button; nothing of it is used after.
  NotifyParentOfClick(this);
  NotifyHostOfClick(this);
  return 0;
}

bool UIButton::OnShowChanged(bool) {
  // A button hidden under the pointer thus does not come back lighted or pressed.
  state_ = VisualState::kNormal;
  return true;
}

void UIButton::SetText(const wchar_t* text) {
  text_ = text ? text : L"";
  Invalidate(nullptr, true);
}
