#pragma once
// UIToggleBox: what the check box and the radio box share: a box with a text,
// a checked value and the visual states of a button. Not made on its own.

#include <string>

#include "ui/controls/control_skin.h"
#include "ui/tree/ui_object.h"

class UIToggleBox : public UIObject {
 public:
  // "id", "size", the five state parts and the "Text" node. Returns true.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  // Lighted shows the lighted part; pressed or checked the pressed part;
  // disabled always the grayed one. The text is never moved.
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

  LRESULT OnMouseEnter(WPARAM keys, POINT* point) override;
  LRESULT OnMouseExit(WPARAM keys, POINT* point) override;
  LRESULT OnPress(WPARAM keys, POINT* point) override;
  LRESULT OnDoubleClick(WPARAM keys, POINT* point) override;
  bool OnShowChanged(bool visible) override;

  void SetText(const wchar_t* text);
  const std::wstring& GetText() const { return text_; }
  // Stores the value, shows the normal state and repaints; sends nothing.
  void SetCheck(bool checked);
  bool IsChecked() const { return checked_ != 0; }
  VisualState GetState() const { return state_; }
  const StateSkin& GetStateSkin() const { return skin_; }

 protected:
  UIToggleBox() = default;
  bool TakesInput() const { return enabled_ && visible_; }
  void ChangeState(VisualState state);

  StateSkin skin_;
  int checked_ = 0;
  VisualState state_ = VisualState::kNormal;
  std::wstring text_;
};
