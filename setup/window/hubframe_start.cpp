// The creation step of the installer window: what the start-up found, the
// skin, the shadows, the installation folder and the pages.
#include "setup/window/hubframe.h"

#include "setup/app/start_up.h"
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
  config_ = run_.config;
  mode_ = run_.settings.mode;
  channel_ = run_.settings.channel;
  theme_ = run_.settings.theme;
  if (run_.options.update) update_ = true;

  skin_->LoadFromResource(GetModuleHandleW(nullptr), L"UIR", kSkinResource);
  ApplySkin(skin_.get(), "MainWindow", nullptr);
  CreateShadows();

  if (IsUninstallMode()) {
    BuildUninstallPages();
  } else {
    installFolder_ = InitialInstallFolder(run_.options.folderArgument);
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
