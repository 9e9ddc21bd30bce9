#pragma once
// A real window for the control tests: a top-most popup host element that
// records the notifications its controls send (up the element tree and as
// WM_COMMAND), reads back the pixels it painted, and takes real mouse input
// through the X server at its client coordinates.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/tree/ui_object.h"
#include "ui/skin/ui_resource.h"

namespace control_testing {

struct Notice {
  UIObject* sender;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct Command {
  WPARAM wParam;
  LPARAM lParam;
};

class ControlHost : public UIObject {
 public:
  // Creates and shows the window at the screen rectangle and gives it the
  // keyboard focus (the wheel goes to the focus window).
  bool Open(int x, int y, int width, int height);

  LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The colour painted at client (x, y), after pending painting is done.
  COLORREF PixelAt(int x, int y);

  std::vector<Notice> notices;
  std::vector<Command> commands;
};

// The list skin of list_skin.h, loaded.
UIResource& ListSkin();

// Real pointer input at client coordinates of `host`; each call returns
// once xdotool has ended.
bool PointerTo(const ControlHost& host, int x, int y);
// Moves the pointer far away from every test window.
bool PointerAway();

bool WaitUntil(const std::function<bool()>& done, unsigned timeoutMs = 5000);

}  // namespace control_testing
