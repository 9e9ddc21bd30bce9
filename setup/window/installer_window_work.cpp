// The work of the window: the install worker on its thread, the uninstall
// sequence on the window's thread, and the launch of the installed product.
#include "setup/window/installer_window.h"

#include <shellapi.h>

#include "setup/engine/install_worker.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/uninstall_sequence.h"
#include "setup/window/launch_path.h"
#include "sys/security/desktop_user_process.h"
#include "sys/text/number_text.h"

namespace {
constexpr wchar_t kUninstallFailedMessage[] = L"\x5378\x8F7D\x51FA\x73B0\x9519\x8BEF, \x64CD\x4F5C\x4E2D\x6B62.";
constexpr UINT kProgressIntervalMs = 100;
}  // namespace

void CLHubframe::StartWork() {
  {
    // The bar starts from nothing: after a failure ("重试") the timer has
    // gone on towards the failed attempt's target.
    CHLockGuard guard(progressLock_);
    progressTarget_ = 0;
    SetProgressPosition(0);
  }
  report_.channel = channel_;
  // A retry after a failure restarts the bar's timer.
  if (progressTimer_) UIObject::KillTimer(this, progressTimer_);
  progressTimer_ = UIObject::SetTimer(this, kProgressIntervalMs, this);
  if (!IsUninstallMode()) {
    // The install button has checked and created the folder.
    report_.operation = kReportFreshInstall;
    if (!workerThread_.IsRunning()) workerThread_.Start([this](CHThread*) { InstallThreadRoutine(); });
    return;
  }
  report_.operation = kReportUninstall;
  uninstallRunning_ = true;
  const bool removed = RunUninstallFromCopy(*this, installedUninstaller_);
  uninstallRunning_ = false;
  if (!removed) {
    ShowError(kUninstallFailedMessage);
    log_.Step(L"exit code", L"1");
    ExitProcess(1);
  }
  if (closeRequested_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void CLHubframe::InstallThreadRoutine() {
  InstallJob job;
  job.installerPath = packagePath_;
  job.installerFile = packageFile_;
  job.installFolder = installFolder_;
  job.config = config_;
  job.theme = theme_;
  job.foldersMadeAbove = foldersMadeAbove_;
  // The worker fills in the launch path before it posts the done message
  // that lets the finish page's button read it.
  RunInstall(*this, job, outcome_);
}

void CLHubframe::TellInstallFailure(int code) {
  const auto message = errorTable_.find(code);
  if (message != errorTable_.end()) ShowError(message->second.c_str());
}

void CLHubframe::LaunchProduct() {
  if (outcome_.launchPath.empty()) return;
  const LaunchCommand command = SplitLaunchPath(outcome_.launchPath);
  // The product runs as the user at the desktop, never with the installer's
  // administrator rights: without a shell to start it from (one ended
  // before the click), it is not started at all.
  const std::wstring program =
      (!command.program.empty() && command.program.front() == L'"') ? command.program : L"\"" + command.program + L"\"";
  DesktopStart how;
  how.withoutShell = WithoutShell::kRefuseWhenElevated;
  const bool started = static_cast<bool>(StartAsDesktopUser(program + command.parameters, how));
  const DWORD error = GetLastError();
  log_.Step(L"product " + Quoted(outcome_.launchPath),
            started                     ? L"started as the desktop user"
            : error == ERROR_NOT_FOUND ? L"not started: there is no desktop shell to start it as the signed-in user"
                                        : L"did not start (error " + DecimalText(error) + L")");
}
