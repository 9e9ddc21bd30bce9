// The creation step of the installer window: the skin, the shadows and the
// pages.
#include "setup/window/hubframe.h"

#include "ui/skin/ui_resource.h"

namespace {

// The identifier of the skin package among the program's resources.
constexpr WORD kSkinResource = 129;

}  // namespace

LRESULT CLHubframe::OnCreate(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = UIFrameWindow::OnCreate(wParam, lParam);
  if (!RunCreationStep()) return -1;
  return result;
}

bool CLHubframe::RunCreationStep() {
  skin_->LoadFromResource(GetModuleHandleW(nullptr), L"UIR", kSkinResource);
  ApplySkin(skin_.get(), "MainWindow", nullptr);
  CreateShadows();

  if (IsUninstallMode()) {
    BuildUninstallPages();
  } else {
    BuildInstallPages();
  }
  SizeAndCentre();
  return true;
}

void CLHubframe::SizeAndCentre() {
  RECT window{};
  GetWindowRect(hwnd_, &window);
  SetWindowPos(hwnd_, nullptr, window.left, window.top, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
}
