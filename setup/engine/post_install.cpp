#include "setup/engine/post_install.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "net/report.h"
#include "setup/engine/folder_access.h"
#include "setup/engine/registration.h"
#include "setup/engine/shortcuts.h"
#include "setup/engine/recovery/hidden_folder.h"
#include "setup/package/install_errors.h"
#include "setup/package/install_paths.h"
#include "setup/engine/package_commands.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/recovery/run_points.h"
#include "setup/package/package_config.h"
#include "setup/package/package_reader.h"
#include "setup/package/payload_format.h"
#include "setup/package/pe_image.h"
#include "sys/files/file_contents.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/text/number_text.h"
#include "sys/system/os_version.h"
#include "sys/system/reg_key.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/shell_links.h"
#include "sys/base/thread.h"
#include "sys/text/utf8_text.h"
#include "sys/system/version_info.h"



namespace {

// What the steps below make outside the extracted files, told to the run's
// record before they are made: the links, the uninstaller and the
// Start-menu folder.
void RecordWhatTheStepsMake(const InstallJob& job, const PackageConfig& package, bool desktop, bool quickLaunch,
                            KeptFiles& kept) {
  std::vector<std::wstring> files = {UninstallerPathIn(job.installFolder)};
  const std::wstring startMenu = StartMenuFolder();
  for (const ShortcutEntry& entry : package.desktop) {
    if (entry.name.empty()) continue;
    if (desktop) files.push_back(ShortcutPath(GetDesktopFolder(true), entry.name));
    if (!startMenu.empty()) files.push_back(ShortcutPath(startMenu, entry.name));
  }
  for (const ShortcutEntry& entry : package.taskbar) {
    if (quickLaunch && !entry.name.empty()) files.push_back(ShortcutPath(GetQuickLaunchFolder(), entry.name));
  }
  std::vector<std::wstring> folders;
  if (!startMenu.empty()) folders = {ContainingFolder(startMenu), startMenu};
  kept.WillMake(files, folders);
}

bool WriteUninstaller(const InstallJob& job, const PackageConfig& package, long channel, const std::string& image,
                      uint32_t payloadOffset, const InstallManifest& manifest, KeptFiles& kept, IRunLog& log) {
  // The configuration text goes straight into the image: with thousands of
  // files it is long, and is not held twice.
  const std::string bytes = payload::BuildUninstallerImage(
      image, payloadOffset, UninstallerConfigTextBound(manifest), [&](std::string& out) {
        AppendUninstallerConfigText(out, manifest, package, job.installFolder, static_cast<int>(channel));
      });
  const std::wstring path = UninstallerPathIn(job.installFolder);
  if (bytes.empty()) return false;
  // An older uninstaller there is kept until this one is in place for good.
  if (FileOrFolderExists(path)) kept.KeepBeforeOverwrite(path, job.installFolder);
  ClearWriteError();
  if (!WriteWholeFile(path, bytes)) {
    log.FileFailed(FileAction::kWrite, path, LastWriteError(path));
    return false;
  }
  // The image as written holds the offset already; writing it once more is
  // a second chance, and a file that cannot be opened for it stays as
  // written.
  if (!RewritePayloadOffsetSlot(path, payloadOffset)) {
    const DWORD error = GetLastError();
    log.Step(L"uninstaller", L"its payload offset slot could not be written again (error " + DecimalText(error) +
                                 L"); the file stays as written");
  }
  return true;
}

// An installation without its uninstaller or its registration could be
// neither removed nor updated: the caller takes the whole run back from its
// record (KeptFiles::RollBack), files, links and registration alike.
int FailWithPinsUndone(const PackageConfig& package) {
  UnpinTaskbarLinks(package);
  return kExtractFailed;
}

}  // namespace

int RunPostInstallSteps(IEngineHost& host, const InstallJob& job, const PackageConfig& package,
                        const std::string& installerImage, uint32_t payloadOffset, const InstallManifest& manifest,
                        KeptFiles& kept, InstallOutcome& outcome) {
  // One channel for the report, the registration and the uninstaller: the
  // package's, or the earlier installation's when an update took it over.
  const long channel = host.Report().channel;
  // The desktop links, the Start-menu links and the uninstaller do not
  // depend on one another, and saving a link waits on the shell: the links
  // are made on threads of their own (each in an apartment of its own)
  // while this one goes on. (A thread that cannot start leaves its links to
  // this one.)
  const bool quickLaunch = host.QuickLaunchChosen() && !IsWindows10();
  RecordWhatTheStepsMake(job, package, host.DesktopShortcutsChosen(), quickLaunch, kept);
  CHThread desktopLinks, startMenuLinks;
  if (host.DesktopShortcutsChosen() &&
      !desktopLinks.Start([&job, &package](CHThread*) { CreateDesktopShortcuts(job, package); })) {
    CreateDesktopShortcuts(job, package);
  }
  if (!startMenuLinks.Start([&job, &package](CHThread*) { CreateStartMenuShortcuts(job, package); }))
    CreateStartMenuShortcuts(job, package);
  SetProgressMilestone(host, 85, 100);
  if (quickLaunch) CreateQuickLaunchShortcutsAndPins(job, package);
  IRunLog& log = host.Log();
  const bool uninstallerWritten =
      WriteUninstaller(job, package, channel, installerImage, payloadOffset, manifest, kept, log);
  desktopLinks.WaitWithMessages();
  startMenuLinks.WaitWithMessages();
  log.Step(L"shortcuts", std::wstring(host.DesktopShortcutsChosen() ? L"desktop, " : L"") +
                             (quickLaunch ? L"Quick Launch, " : L"") + L"Start menu");
  if (!uninstallerWritten) {
    log.Step(L"uninstaller", L"could not be written");
    return FailWithPinsUndone(package);
  }
  log.Step(L"uninstaller", L"written: " + Quoted(UninstallerPathIn(job.installFolder)));
  outcome.launchPath = job.installFolder + L"\\" + package.lastRun;
  outcome.instrun = package.instrun;
  const DataFolder data = SharedDataFolderParts();
  StartPackageCommands(job.installFolder, package.instOptions, log);
  // Only the shared data folder is opened to all users; the installation
  // folder holds programs that administrators run and keeps its inherited
  // rights.
  if (IsNt6OrLater() && !data.base.empty()) OpenFolderToEveryone(data.base, data.relative);
  host.Report().version = 0;
  const EntryFacts facts = InstalledEntryFacts(job, manifest);
  if (const LONG failed = WriteRegistration(job, channel, facts)) {
    log.Step(L"registration", L"could not be written (error " + DecimalText(failed) + L")");
    return FailWithPinsUndone(package);
  }
  log.Step(L"registration", RegistrationText(facts));
  PassRunPoint(RunPoint::kRegistered);
  // Installed for good, and recorded so with the registration as written
  // (flushed first): a run ended from here on is finished by the next start.
  FlushRegistration();
  RegistrationSnapshot written;
  written.Take();
  kept.Commit(written.Recorded());
  PassRunPoint(RunPoint::kCommitted);
  SetProgressPosition(host, 100);
  const ReportFields& report = host.Report();
  log.Step(L"report", Utf8ToUtf16(ReportOutcomeText(
                          ReportEvent(report.operation, report.version, report.channel, report.lValue, L"", 0))));
  StartPackageCommands(job.installFolder, package.instRun, log);
  // What was kept of the earlier installation goes, with what killed runs
  // left beside the folder.
  kept.Discard();
  RemoveFoldersOfKilledRuns(job.installFolder);
  host.PostOperationDone();
  return kInstallOk;
}
