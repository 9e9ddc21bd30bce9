// The installer window's object: construction, destruction, the messages of
// the window itself and the engine host.
#include "setup/window/installer_window.h"

#include "setup/engine/install_folder.h"
#include "setup/package/install_errors.h"
#include "setup/window/gdi_helpers.h"
#include "ui/skin/ui_resource.h"

CLHubframe::CLHubframe(const std::wstring& packagePath, const Json::Value& config, const PackageSettings& settings,
                       bool update, const std::wstring& folderArgument, const std::wstring& installedUninstaller,
                       IRunLog& log)
    : packagePath_(packagePath), skin_(std::make_unique<UIResource>()), log_(log) {
  config_ = config;
  installedUninstaller_ = installedUninstaller;
  mode_ = settings.mode;
  channel_ = settings.channel;
  theme_ = settings.theme;
  update_ = update;
  if (!IsUninstallMode()) installFolder_ = InitialInstallFolder(folderArgument);
  report_.operation = kReportFreshInstall;
  report_.version = 0;
  report_.lValue = 1;
  SetDefaultSkin(skin_.get());
  for (int code = kFirstInstallError; code <= kLastInstallError; ++code) errorTable_[code] = InstallErrorMessage(code);
}

CLHubframe::~CLHubframe() {
  // The worker writes the installation; it is never cut off half-way. The
  // window is gone by now, so the worker's messages go nowhere.
  workerThread_.WaitWithMessages();
  animationThread_.Terminate();
  {
    CHLockGuard guard(queueLock_);
    for (Transition* transition : transitionQueue_) delete transition;
    transitionQueue_.clear();
  }
  bottomShadow_.reset();
  topShadow_.reset();
  rightShadow_.reset();
  leftShadow_.reset();
  if (DefaultSkin() == skin_.get()) SetDefaultSkin(nullptr);
}

LRESULT CLHubframe::OnClose(WPARAM wParam, LPARAM lParam) {
  if (WorkRunning()) {
    // Closing now would cut the installation or the removal off half-way:
    // the window closes as soon as the work has ended.
    closeRequested_ = true;
    return 0;
  }
  return UIFrameWindow::OnClose(wParam, lParam);
}

LRESULT CLHubframe::OnDestroy(WPARAM wParam, LPARAM lParam) {
  PostQuitMessage(0);
  return UIFrameWindow::OnDestroy(wParam, lParam);
}

LRESULT CLHubframe::OnWindowPosChanging(WPARAM wParam, LPARAM lParam) {
  const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (position) PlaceShadows(*position);
  return UIFrameWindow::OnWindowPosChanging(wParam, lParam);
}

LRESULT CLHubframe::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBuildLaterPagesMessage) {
    BuildLaterPages();
    return 0;
  }
  if (message == OperationDoneMessage || message == OperationFailedMessage) {
    if (closeRequested_) {
      // The work has ended (its thread is on its last steps): now the
      // window may go, as it was asked to. The uninstall's own close
      // follows its return.
      if (uninstallRunning_) return 0;
      workerThread_.WaitWithMessages();
      DestroyWindow(hwnd_);
    } else if (message == OperationFailedMessage) {
      StartTransition(progressPage_, failurePage_, true);
    } else if (IsUninstallMode()) {
      StartTransition(uninstallProgressPage_, uninstallDonePage_, true);
    } else {
      StartTransition(progressPage_, finishPage_, true);
    }
    return 0;
  }
  return UIFrameWindow::DefaultProc(message, wParam, lParam);
}

void CLHubframe::Paint(HDC dc, const RECT* elementRect, const RECT* clip) {
  // White under the pages; the pages and controls paint over it.
  if (dc && clip) FillWhite(dc, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
  UIFrameWindow::Paint(dc, elementRect, clip);
}

void CLHubframe::OnTimerFired(UINT_PTR timerId) {
  if (timerId != progressTimer_ || progressTimer_ == 0) return;
  int position;
  {
    CHLockGuard guard(progressLock_);
    position = progressPosition_;
    if (position < progressTarget_) ++position;
    SetProgressPosition(position);
  }
  if (position >= 100) {
    UIObject::KillTimer(this, progressTimer_);
    progressTimer_ = 0;
  }
}

bool CLHubframe::WorkRunning() const { return workerThread_.IsRunning() || uninstallRunning_; }

void CLHubframe::PostOperationDone() {
  if (hwnd_) PostMessageW(hwnd_, OperationDoneMessage, 0, 0);
}

void CLHubframe::PostOperationFailed() {
  if (hwnd_) PostMessageW(hwnd_, OperationFailedMessage, 0, 0);
}

void CLHubframe::ShowError(const wchar_t* text) {
  MessageBoxW(hwnd_, text, nullptr, MB_ICONERROR);
}
