#include "setup/engine/install_worker.h"

#include <windows.h>
#include <objbase.h>

#include "net/report.h"
#include "setup/engine/extraction/product_archive.h"
#include "setup/package/install_errors.h"
#include "setup/package/install_paths.h"
#include "setup/engine/recovery/interrupted_runs.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/package/package_reader.h"
#include "setup/package/uninstaller_config.h"
#include "setup/engine/post_install.h"
#include "setup/engine/recovery/registration_snapshot.h"
#include "setup/engine/removal_scope.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/recovery/run_points.h"
#include "setup/engine/uninstall_sequence.h"
#include "sys/json/json_text.h"
#include "sys/text/number_text.h"
#include "sys/files/path_compare.h"
#include "sys/files/pending_renames.h"
#include "sys/system/reg_key.h"
#include "sys/text/utf8_text.h"

namespace {

constexpr DWORD kUninstallStringSize = 520;

// The new package is located and checked whole (payload, configuration,
// archive directory) before an earlier installation is touched: a damaged
// download must not leave the user with no product at all.
int CheckPackage(const InstallJob& job, InstallerArchive& installer, ProductArchive& archive) {
  if (int code = job.installerFile ? LoadInstallerArchive(static_cast<HANDLE>(job.installerFile), installer)
                                   : LoadInstallerArchive(job.installerPath, installer)) {
    return code;
  }
  Json::Value config;
  if (!ParseJson(installer.config, config) || !ReadPackageSettings(config).hasMode) return kBadConfig;
  if (!archive.Open(installer.file.get(), installer.layout.ArchiveOffset(), installer.layout.archiveSize)) {
    return kExtractFailed;
  }
  return kInstallOk;
}

// An install or update that an earlier run left half-done is settled before
// this one looks at the installation: beside the folder it installs into,
// and beside the registered installation's folder.
void SettleBeforeInstalling(const std::wstring& folder, const Json::Value& config, IRunLog& log) {
  SettleInterruptedRuns(folder, config, log);
  const std::wstring registered = ContainingFolder(RegisteredUninstaller());
  if (!registered.empty() && !IsSamePath(registered, folder)) SettleInterruptedRuns(registered, config, log);
}

// An update into the folder of the earlier installation makes no folder
// above it: the folders that the first install made are the earlier
// uninstaller's to hand on.
void CarryOverCreatedParents(const std::wstring& earlierUninstaller, const std::wstring& folder,
                             std::vector<std::wstring>& createdParents) {
  Json::Value config;
  if (!ReadUninstallerConfig(earlierUninstaller, config) ||
      !IsSamePath(NormalisedFullPath(ConfigInstallFolder(config)), NormalisedFullPath(folder))) {
    return;
  }
  for (const std::wstring& parent : ConfigPathList(config, kCreatedParentsKey)) createdParents.push_back(parent);
}

}  // namespace

std::wstring RegisteredUninstaller() {
  RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kUninstallKey, RegKey::kReadAccess) != ERROR_SUCCESS) return {};
  wchar_t buffer[kUninstallStringSize] = {};
  DWORD count = kUninstallStringSize;
  if (key.ReadString(L"UninstallString", buffer, count) != ERROR_SUCCESS) return {};
  buffer[kUninstallStringSize - 1] = 0;
  return ProgramPathOfValue(buffer);
}

int RunInstallWorker(IEngineHost& host, const InstallJob& job, InstallOutcome& outcome) {
  IRunLog& log = host.Log();
  log.Step(L"installation folder", Quoted(job.installFolder));
  // The configuration as the steps use it, read once before anything else.
  const PackageConfig package = ReadPackageConfig(job.config);
  // Every way out of here ends with a report.
  WarmUpReports();
  host.SetProgressTarget(50);
  InstallerArchive installer;
  ProductArchive archive(log);
  if (int code = CheckPackage(job, installer, archive)) {
    log.Step(L"package check", L"failed with code " + DecimalText(code) + L": " + InstallErrorMessage(code));
    return code;
  }
  log.Step(L"package check", L"passed (archive of " + DecimalText(installer.layout.archiveSize) + L" bytes)");
  // An earlier uninstall may have left files here for removal at the next
  // start of Windows: that removal would take the new files with it.
  ForgetPendingRemovalsInside(job.installFolder);

  // Nothing of what was there before is deleted until the install has
  // succeeded: an earlier installation's files and shortcuts, and the files
  // the extraction writes over, are kept aside, and its registration is
  // read, so that a failure (a full disk, a damaged entry) can put it all
  // back.
  SettleBeforeInstalling(job.installFolder, job.config, log);
  KeptFiles kept(log);
  RegistrationSnapshot registration;
  registration.Take();
  // The record of this run, beside the folder, before the first change: a
  // run ended at any moment from here on is taken back at the next start.
  // The folders made above the installation folder for this run go with
  // it when it is taken back.
  const RemovalScope scope(job.installFolder);
  const std::vector<std::wstring> madeAbove = scope.FoldersAbove(job.foldersMadeAbove);
  if (!kept.BeginRecord(job.installFolder, RunKind::kInstall, registration.Recorded(), std::string(), madeAbove))
    log.Step(L"record of the run", L"cannot be kept beside the installation folder");
  PassRunPoint(RunPoint::kRecordBegun);
  const std::wstring earlier = RegisteredUninstaller();
  std::vector<std::wstring> createdParents = madeAbove;
  if (!earlier.empty() && GetFileAttributesW(earlier.c_str()) != INVALID_FILE_ATTRIBUTES) {
    CarryOverCreatedParents(earlier, job.installFolder, createdParents);
    host.Report().operation = kReportInstallOver;
    log.Step(L"earlier installation", L"removing it as " + Quoted(earlier) + L" records it");
    const bool removed = RunUninstall(host, earlier, &kept);
    log.Step(L"earlier installation",
             removed ? L"kept aside until the install has succeeded" : L"left alone: its uninstaller is refused");
    PassRunPoint(RunPoint::kEarlierTakenAway);
  } else {
    log.Step(L"earlier installation", L"none registered");
  }
  SetProgressMilestone(host, 50, 55);
  // The archive is read in place from the installer file: the milestones of
  // reading the file and of the temporary copy that older versions made
  // follow at once.
  SetProgressMilestone(host, 55, 60);
  SetProgressMilestone(host, 60, 70);

  InstallManifest manifest;
  manifest.SetCreatedParents(scope.FoldersAbove(createdParents));
  int code = kExtractFailed;
  if (archive.Extract(job.installFolder, manifest, kept)) {
    log.Step(L"unpack", DecimalText(manifest.Files().size()) + L" files written");
    PassRunPoint(RunPoint::kUnpacked);
    SetProgressMilestone(host, 70, 85);
    code = RunPostInstallSteps(host, job, package, installer.stub,
                               installer.layout.payloadOffset, manifest, kept, outcome);
  } else {
    log.Step(L"unpack", L"failed at entry " + Quoted(archive.FailedEntry()) + L"; what it wrote is taken back");
  }
  if (code != kInstallOk) {
    // Taken back as the next start would take back a run that was ended
    // here, from the same record.
    const bool allBack = kept.RollBack();
    log.Step(L"install", L"failed with code " + DecimalText(code) +
                             (allBack ? L"; what was there before is put back"
                                      : L"; what was there before is put back in part, the rest at the next start"));
  } else {
    log.Step(L"install", L"done");
  }
  return code;
}

int RunInstall(IEngineHost& host, const InstallJob& job, InstallOutcome& outcome) {
  const int code = RunInstallWorker(host, job, outcome);
  if (code == kInstallOk) return code;
  const ReportFields& report = host.Report();
  const ReportOutcome reported = ReportEvent(report.operation, report.version, report.channel, report.lValue, L"", code);
  host.Log().Step(L"report", Utf8ToUtf16(ReportOutcomeText(reported)));
  host.TellInstallFailure(code);
  host.PostOperationFailed();
  SetProgressPosition(host, 0);
  return code;
}
