#pragma once
// UIDropButton: a button that drops something (a menu, a list) when it is
// clicked. It looks and reacts like UIButton; a click calls Drop instead of
// reporting a plain click, and the state it shows while the drop runs stays
// until the drop returns.

#include "ui/controls/button.h"

class UIDropButton : public UIButton {
 public:
  UIDropButton();

  // Runs Drop with the dropped flag set, then shows lighted when the pointer
  // is still over the button and normal otherwise.
  LRESULT OnClick(WPARAM keys, POINT* point) override;
  // While dropped the state stays (a drop's own window takes the pointer).
  LRESULT OnMouseExit(WPARAM keys, POINT* point) override;

  // Sends WM_COMMAND (low 16 bits of the id, lParam 0) to the owning window.
  // Owners that show a menu override it.
  virtual void Drop();

  bool IsDropped() const { return dropped_; }

 private:
  bool dropped_ = false;
};
