#include "control_host.h"

#include "list_skin.h"
#include "tree_test_support.h"
#include "x_input.h"

namespace control_testing {

bool ControlHost::Open(int x, int y, int width, int height) {
  tree_testing::EnsureWindowClass();
  // Made 0 x 0 and then sized, so that the element takes the client rectangle.
  if (!Create(nullptr, L"control test", CHWindow::kClassName, WS_POPUP, WS_EX_TOPMOST, x, y, 0, 0, nullptr))
    return false;
  MoveTo(x, y, width, height);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  return WaitUntil([&] { return GetFocus() == hwnd_; });
}

LRESULT ControlHost::OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) {
  notices.push_back({sender, message, wParam, lParam});
  return 0;
}

LRESULT ControlHost::OnCommand(WPARAM wParam, LPARAM lParam) {
  commands.push_back({wParam, lParam});
  return UIObject::OnCommand(wParam, lParam);
}

COLORREF ControlHost::PixelAt(int x, int y) {
  // What the window painted: its back buffer after the pending paint. (The
  // window's own surface may not exist yet in the first moments after it was
  // shown, and then a first paint is not kept there.)
  tree_testing::PumpPending();
  UpdateWindow(hwnd_);
  return GetPixel(GetBackBuffer().dc(), x, y);
}

UIResource& ListSkin() {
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

bool WaitUntil(const std::function<bool()>& done, unsigned timeoutMs) { return tree_testing::PumpUntil(done, timeoutMs); }

}  // namespace control_testing
