#pragma once
// UIButton: a push button with a text, drawn from the skin in its visual
// state (normal, lighted under the pointer, pressed, grayed when disabled).
// A click is reported to the parent chain and to the owning window, both as
// WM_COMMAND.

#include <string>

#include "ui/controls/control_skin.h"
#include "ui/tree/ui_object.h"

class UIButton : public UIObject {
 public:
  UIButton();

  // "id", "size", the five state parts and the "Text" node. Returns true.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

  LRESULT OnMouseEnter(WPARAM keys, POINT* point) override;
  LRESULT OnMouseExit(WPARAM keys, POINT* point) override;
  LRESULT OnPress(WPARAM keys, POINT* point) override;
  LRESULT OnDoubleClick(WPARAM keys, POINT* point) override;
  LRESULT OnClick(WPARAM keys, POINT* point) override;
  bool OnShowChanged(bool visible) override;

  void SetText(const wchar_t* text);
  const std::wstring& GetText() const { return text_; }
  VisualState GetState() const { return state_; }
  const StateSkin& GetStateSkin() const { return skin_; }

 protected:
  // Becomes `state` and repaints when it is another one.
  void ChangeState(VisualState state);

  StateSkin skin_;
  VisualState state_ = VisualState::kNormal;
  std::wstring text_;
};
