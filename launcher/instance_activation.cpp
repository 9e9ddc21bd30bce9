#include "launcher/instance_activation.h"

#include <windows.h>

#include "product/ovlib/util_ex.h"

namespace {

constexpr UINT kRaiseFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOOWNERZORDER;
// The running instance answers at once unless it hangs; a hung instance must
// not hang this one as well.
constexpr UINT kRestoreTimeoutMs = 10000;

}  // namespace

void ActivateRunningInstance(const std::wstring& displayName) {
  HWND window = FindWindowW(L"CHWindow", displayName.c_str());
  if (!window) return;
  if (CHUtilEx::HasFullScreenRuning()) return;

  if (IsIconic(window)) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, kRestoreTimeoutMs, &ignored);
  } else if (IsWindowVisible(window)) {
    // Topmost and back: the window comes to the top of the z-order without
    // staying above every other window.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kRaiseFlags);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kRaiseFlags);
  } else {
    ShowWindow(window, SW_SHOWNORMAL);
  }
}
