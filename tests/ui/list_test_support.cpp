/*
 * Puts a host on screen with the focus, drives the real pointer over it and reads back what it
 * painted; a test calls OpenHost before it uses the pixel helper or PointerTo.
 */
#include "list_test_support.h"

#include "list_skin.h"
#include "x_input.h"

namespace control_testing {

bool OpenHost(ControlHost& host, int x, int y, int width, int height) {
  if (!host.CreateAt(x, y, width, height)) return false;
  ShowWindow(host.GetHwnd(), SW_SHOW);
  return Focus(host.GetHwnd());
}

COLORREF PaintedPixel(ControlHost& host, int x, int y) {
  PumpPending();
  UpdateWindow(host.GetHwnd());
  return GetPixel(host.GetBackBuffer().dc(), x, y);
}

UIResource& ListSkin() {
  // Built on the first call and never deleted, so later calls return the same object.
  static UIResource* skin = [] {
    auto* loaded = new UIResource;
    const std::string bytes = list_skin::Package();
    loaded->LoadFromMemory(bytes.data(), bytes.size());
    return loaded;
  }();
  return *skin;
}

bool PointerTo(const ControlHost& host, int x, int y) {
  POINT screen{x, y};
  ClientToScreen(host.GetHwnd(), &screen);
  return x_input::MoveTo(screen.x, screen.y);
}

bool PointerAway() {
  return x_input::MoveTo(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
}

}  // namespace control_testing
