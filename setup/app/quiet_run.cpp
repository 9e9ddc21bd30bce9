#include "setup/app/quiet_run.h"

#include "setup/engine/default_choices.h"
#include "setup/engine/install_folder.h"
#include "setup/engine/install_worker.h"
#include "setup/engine/uninstall_sequence.h"
#include "setup/app/run_log_switch.h"
#include "setup/engine/run_log_text.h"
#include "sys/system/com_apartment.h"

namespace {

// The engines' host when nobody watches: the choices as the pages preset
// them, no status line, no progress bar, no window to tell.
class QuietHost : public PlainEngineHost {
 public:
  void SetStatusText(const std::wstring&) override {}
  void SetProgressPosition(int) override {}
  void SetProgressTarget(int) override {}
  void PostOperationDone() override {}
  void PostOperationFailed() override {}
};

int Install(const PreparedRun& run, QuietHost& host) {
  host.desktop = DesktopShortcutsByDefault();
  host.quickLaunch = QuickLaunchByDefault();
  InstallJob job;
  job.installerPath = run.ownPath;
  job.installerFile = run.package ? run.package->get() : nullptr;
  job.installFolder = InitialInstallFolder(run.options.folderArgument);
  job.config = run.config;
  job.theme = run.settings.theme;
  // Nothing is unpacked into a folder relative to wherever the run started;
  // the folder is held, as it was checked, until the run is over.
  UniqueFile heldFolder;
  const FolderReadiness readiness = PrepareInstallFolder(job.installFolder, &heldFolder, &job.foldersMadeAbove);
  if (readiness != FolderReadiness::Ready) {
    host.Log().Step(L"installation folder " + Quoted(job.installFolder), FolderRefusalText(readiness));
    return ERROR_BAD_PATHNAME;
  }
  host.report.operation = kReportFreshInstall;
  InstallOutcome outcome;
  return RunInstall(host, job, outcome);
}

int Uninstall(const PreparedRun& run, QuietHost& host, KeptFiles& removalRecord) {
  host.uninstallMode = true;
  host.emulator = host.gameData = EmulatorRemovalByDefault();
  host.report.operation = kReportUninstall;
  return RunUninstallFromCopy(host, run.options.relocatedFrom, &removalRecord) ? 0 : 1;
}

}  // namespace

int RunQuietly(const PreparedRun& run, KeptFiles& removalRecord) {
  QuietHost host;
  host.log = &TheRunLog();
  host.Log().Step(L"quiet run", run.settings.mode == PackageMode::kInstaller ? L"install" : L"uninstall");
  host.report.channel = run.settings.channel;
  // The install runs as on the window's worker thread, outside any COM
  // apartment (the steps that need one make their own); the uninstall as on
  // the window's thread, inside a single-threaded one: the shell's verbs it
  // uses (the taskbar's unpinning) may need one.
  if (run.settings.mode == PackageMode::kInstaller) return Install(run, host);
  const ComApartment apartment;
  const int code = Uninstall(run, host, removalRecord);
  host.Log().Step(L"uninstall", code == 0 ? L"done" : L"failed");
  return code;
}
