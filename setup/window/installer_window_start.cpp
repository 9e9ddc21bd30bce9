// The creation step of the installer window: the skin, the shadows and the
// pages.
#include "setup/window/installer_window.h"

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

  // The first page alone: the window shows it as soon as it can, and the
  // pages behind it come before the first click can ask for one.
  if (IsUninstallMode()) {
    BuildUninstallFirstPage();
  } else {
    BuildInstallFirstPage();
  }
  SizeAndCentre();
  PostMessageW(hwnd_, kBuildLaterPagesMessage, 0, 0);
  return true;
}

void CLHubframe::BuildLaterPages() {
  if (laterPagesBuilt_) return;
  laterPagesBuilt_ = true;
  if (IsUninstallMode()) {
    BuildUninstallLaterPages();
  } else {
    BuildInstallLaterPages();
  }
}

void CLHubframe::SizeAndCentre() { CenterWindow(kWidth, kHeight); }
