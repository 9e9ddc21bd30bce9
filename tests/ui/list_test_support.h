#pragma once
// What the list and bar control tests add to the control test helpers: the
// list skin loaded once, a host shown with the focus, the pixels a host
// painted, and real pointer input through the X server (x_input.h) at
// client coordinates.

#include <windows.h>

#include "control_test_support.h"
#include "ui/skin/ui_resource.h"

namespace control_testing {

// Creates the host at the screen rectangle, shows it and gives it the
// keyboard focus (the wheel goes to the focus window).
bool OpenHost(ControlHost& host, int x, int y, int width, int height);

// The colour `host` painted at client (x, y): its back buffer after the
// pending paint. (A window's own surface may not exist yet in the first
// moments after it was shown, and then a first paint is not kept there.)
COLORREF PaintedPixel(ControlHost& host, int x, int y);

// The skin of list_skin.h, loaded.
UIResource& ListSkin();

// Moves the pointer to client (x, y) of `host`; returns once xdotool ended.
bool PointerTo(const ControlHost& host, int x, int y);
// Moves the pointer far away from every test window.
bool PointerAway();

}  // namespace control_testing
