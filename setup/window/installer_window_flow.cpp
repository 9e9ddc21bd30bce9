// What the controls of the installer window do, the sliding transitions
// between its pages, its shadows, and what the engines read from the pages.
#include "setup/window/installer_window.h"

#include <shellapi.h>

#include "setup/engine/install_folder.h"
#include "setup/window/folder_picker.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/label.h"
#include "ui/controls/pane.h"
#include "ui/controls/progress.h"
#include "ui/edit/x_edit.h"
#include "ui/edit/x_edit_ctrl.h"
#include "ui/frame/shadow_window.h"


namespace {
constexpr wchar_t kBadFolderMessage[] = L"安装目录有误, 请重新输入.";
constexpr int kSlideSteps = 10;
constexpr int kSlideStride = 50;
constexpr DWORD kSlideFrameMs = 15;
}  // namespace

// --- What the engines read from the pages ---

bool CLHubframe::DesktopShortcutsChosen() const { return desktopBox_ && desktopBox_->IsChecked(); }
bool CLHubframe::QuickLaunchChosen() const { return quickLaunchBox_ && quickLaunchBox_->IsChecked(); }
bool CLHubframe::UninstallEmulatorChosen() const { return emulatorBox_ && emulatorBox_->IsChecked(); }
bool CLHubframe::DeleteGameDataChosen() const { return deleteDataBox_ && deleteDataBox_->IsChecked(); }

std::vector<int> CLHubframe::ChosenReasons() const {
  std::vector<int> reasons;
  for (int i = 0; i < 5; ++i)
    if (reasonBoxes_[i] && reasonBoxes_[i]->IsChecked()) reasons.push_back(i + 1);
  return reasons;
}

std::wstring CLHubframe::FeedbackText() const { return otherReasonBox_ ? otherReasonBox_->GetText() : L""; }

void CLHubframe::SetStatusText(const std::wstring& text) {
  if (statusLabel_) statusLabel_->SetText(text.c_str());
}

void CLHubframe::SetProgressPosition(int percent) {
  progressPosition_ = percent;
  if (progressBar_) progressBar_->SetProgress(percent);
}

// --- Shadows ---

void CLHubframe::CreateShadows() {
  leftShadow_ = std::make_shared<CLShadwWnd>(kShadowLeft);
  topShadow_ = std::make_shared<CLShadwWnd>(kShadowTop);
  rightShadow_ = std::make_shared<CLShadwWnd>(kShadowRight);
  bottomShadow_ = std::make_shared<CLShadwWnd>(kShadowBottom);
  for (CLShadwWnd* shadow : {leftShadow_.get(), topShadow_.get(), rightShadow_.get(), bottomShadow_.get()})
    CreateShadow(hwnd_, shadow);
}

void CLHubframe::PlaceShadows(const WINDOWPOS& position) {
  if (!leftShadow_) return;
  CLShadwWnd* const shadows[4] = {leftShadow_.get(), topShadow_.get(), rightShadow_.get(), bottomShadow_.get()};
  ::PlaceShadows(hwnd_, &position, shadows);
}

// --- Clicks ---

LRESULT CLHubframe::OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT frameResult = UIFrameWindow::OnChildNotify(sender, message, wParam, lParam);
  if (!sender) return frameResult;
  if (sender == licenceLink_) {
    ShellExecuteW(nullptr, L"open", CORVANE_TERMS_URL, nullptr, nullptr, SW_SHOWNORMAL);
  } else if (sender == backButton_) {
    StartTransition(customPage_, quickPage_, false);
  } else if (sender == agreeBox_) {
    SetBothInstallButtonsEnabled(agreeBox_->IsChecked());
  } else if (sender == customLink_) {
    StartTransition(quickPage_, customPage_, true);
  } else if (sender == browseButton_) {
    ChooseFolder();
    return frameResult;
  } else if (sender == quickInstallButton_ || sender == customInstallButton_) {
    StartInstall(sender == quickInstallButton_ ? quickPage_ : customPage_);
  } else if (sender == retryButton_) {
    StartTransition(failurePage_, quickPage_, false);
  } else if (sender == tryNowButton_) {
    LaunchProduct();
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  } else if (sender == cancelButton_ || sender == doneButton_) {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  } else if (sender == uninstallButton_) {
    StartTransition(reasonPage_, uninstallProgressPage_, true);
    StartWork();
  } else if (sender == emulatorBox_) {
    if (emulatorBox_->IsChecked()) {
      deleteDataBox_->SetEnabled(true);
    } else {
      deleteDataBox_->SetCheck(false);
      deleteDataBox_->SetEnabled(false);
    }
  } else {
    return frameResult;
  }
  return 0;
}

void CLHubframe::SetBothInstallButtonsEnabled(bool enabled) {
  quickInstallButton_->SetEnabled(enabled);
  customInstallButton_->SetEnabled(enabled);
}

void CLHubframe::ChooseFolder() {
  const std::wstring kept = installFolder_;
  std::wstring chosen = installFolder_;
  if (BrowseForFolder(hwnd_, chosen)) {
    installFolder_ = InstallFolderForChosenFolder(chosen);
    pathEdit_->SetText(installFolder_.c_str());
  } else {
    installFolder_ = kept;
  }
}

void CLHubframe::StartInstall(UIPane* fromPage) {
  // The quick page has no box of its own: the custom page's holds the
  // default folder until the user changes it.
  installFolder_ = pathEdit_->GetText();
  std::vector<std::wstring> made;
  if (PrepareInstallFolder(installFolder_, &heldInstallFolder_, &made) != FolderReadiness::Ready) {
    MessageBoxW(hwnd_, kBadFolderMessage, nullptr, MB_ICONERROR);
    return;
  }
  // A retry after a failure finds the folders that the first attempt made;
  // the worker records those above the folder it installs into.
  foldersMadeAbove_.insert(foldersMadeAbove_.begin(), made.begin(), made.end());
  StartTransition(fromPage, progressPage_, true);
  StartWork();
}

// --- Page transitions ---

void CLHubframe::StartTransition(UIPane* from, UIPane* to, bool forward) {
  if (!from || !to) return;
  {
    CHLockGuard guard(queueLock_);
    transitionQueue_.push_back(new Transition{from, to, forward});
  }
  if (!animationThread_.IsRunning()) animationThread_.Start([this](CHThread*) { AnimationRoutine(); });
}

void CLHubframe::AnimationRoutine() {
  for (;;) {
    Transition* transition = nullptr;
    {
      CHLockGuard guard(queueLock_);
      if (transitionQueue_.empty()) return;
      transition = transitionQueue_.front();
      transitionQueue_.erase(transitionQueue_.begin());
    }
    UIPane* from = transition->from;
    UIPane* to = transition->to;
    const bool forward = transition->forward;
    delete transition;

    const int pageTop = 48, pageHeight = 300;
    from->SetBounds(0, pageTop, kWidth, pageHeight);
    to->SetBounds(forward ? kWidth : -kWidth, pageTop, kWidth, pageHeight);
    from->SetEnabled(false);
    to->SetEnabled(false);
    // The incoming page slides along hidden and shows only on the last pass.
    int step = 0, u = 0, v = 0, w = kWidth;
    do {
      Sleep(kSlideFrameMs);
      if (forward) {
        from->SetBounds(v, pageTop, kWidth, pageHeight);
        to->SetBounds(w, pageTop, kWidth, pageHeight);
      } else {
        from->SetBounds(u, pageTop, kWidth, pageHeight);
        to->SetBounds(u - kWidth, pageTop, kWidth, pageHeight);
      }
      if (step >= kSlideSteps) {
        from->SetBounds(0, pageTop, kWidth, pageHeight);
        to->SetBounds(0, pageTop, kWidth, pageHeight);
        from->SetEnabled(true);
        to->SetEnabled(true);
        from->SetVisible(false);
        to->SetVisible(true);
      }
      w -= kSlideStride;
      ++step;
      v -= kSlideStride;
      u += kSlideStride;
    } while (w >= 28);
    // The controls under the pointer take their hover state anew.
    POINT cursor{};
    if (GetCursorPos(&cursor)) SetCursorPos(cursor.x + 1, cursor.y);
  }
}
