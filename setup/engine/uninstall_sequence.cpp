#include "setup/engine/uninstall_sequence.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "net/report.h"
#include "setup/engine/emulator_removal.h"
#include "setup/engine/package_commands.h"
#include "setup/engine/process_control.h"
#include "setup/engine/recovery/registration_snapshot.h"
#include "setup/engine/registration.h"
#include "setup/engine/removal_scope.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/uninstall_steps.h"
#include "setup/package/install_paths.h"
#include "setup/package/package_config.h"
#include "setup/package/uninstaller_config.h"
#include "sys/base/thread.h"
#include "sys/files/known_folders.h"
#include "sys/files/path_compare.h"
#include "sys/json/json_text.h"
#include "sys/system/reg_key.h"
#include "sys/system/version_info.h"
#include "sys/text/number_text.h"
#include "sys/text/utf8_text.h"

namespace {

const wchar_t kStatusComponents[] = L"\x6B63\x5728\x5378\x8F7D\x7EC4\x4EF6";                  // 正在卸载组件
const wchar_t kStatusShortcuts[] = L"\x6B63\x5728\x5220\x9664\x5FEB\x6377\x65B9\x5F0F...";   // 正在删除快捷方式...
const wchar_t kStatusFiles[] = L"\x6B63\x5728\x5220\x9664\x6587\x4EF6...";                   // 正在删除文件...
const wchar_t kStatusRegistry[] = L"\x6B63\x5728\x6E05\x7406\x6CE8\x518C\x8868...";          // 正在清理注册表...

long VersionOfInstallation(const std::wstring& folder) {
  long version = 0;
  VersionStrings strings;
  if (GetFileVersionStrings(folder + L"\\" + kLauncherFileName, strings)) {
    auto found = strings.find(L"PrivateBuild");
    if (found != strings.end()) {
      wchar_t* end = nullptr;
      long value = std::wcstol(found->second.c_str(), &end, 10);
      if (end != found->second.c_str() && *end == 0) version = value;
    }
  }
  RegKey key;
  DWORD registered = 0;
  if (key.Open(HKEY_LOCAL_MACHINE, kUninstallKey, RegKey::kReadAccess) == ERROR_SUCCESS &&
      key.ReadDword(L"Version", registered) == ERROR_SUCCESS && registered != 0 && version == 0) {
    version = static_cast<long>(registered);
  }
  return version;
}

void RunCleanUpCommands(IEngineHost& host, const Json::Value& config, const std::wstring& folder) {
  std::vector<std::wstring> commands;
  if (!ConfigCommands(config, "uninstrun", commands)) return;
  for (const std::wstring& command : commands) {
    UniqueHandle process = StartPackageCommand(folder, command);
    if (process) WaitWithMessages(process.get(), host.Window());
    host.Log().Step(L"clean-up command " + Quoted(command),
                    process ? L"ended" : L"did not start (error " + DecimalText(GetLastError()) + L")");
  }
}


// `configPath`: the uninstaller whose configuration is followed; `installed`:
// when not empty, the uninstaller file that must lie in the folder that the
// configuration records; `realUninstall`: the reports and the done message
// of a user's uninstall, rather than the quiet removal before an update.
bool RunUninstallSequence(IEngineHost& host, const std::wstring& configPath, const std::wstring& installed,
                          bool realUninstall, KeptFiles* keep, KeptFiles* removalRecord) {
  const bool uninstallMode = host.IsUninstallMode();
  if (uninstallMode) host.SetProgressTarget(20);
  IRunLog& log = host.Log();
  const std::wstring configStep = L"uninstaller configuration of " + Quoted(configPath);
  Json::Value config;
  if (!ReadUninstallerConfig(configPath, config)) {
    log.Step(configStep, L"cannot be read");
    return false;
  }
  const std::wstring folder = ConfigInstallFolder(config);
  if (folder.empty()) {
    log.Step(configStep, L"names no installation folder");
    return false;
  }
  // An uninstaller lies in the folder it records; one that claims another
  // folder is not trusted with it.
  if (!installed.empty() &&
      !IsSamePath(NormalisedFullPath(ContainingFolder(WithBackslashes(installed))), NormalisedFullPath(folder))) {
    log.Step(configStep, L"names another folder than the one holding " + Quoted(installed) + L": " + Quoted(folder));
    return false;
  }
  log.Step(configStep, L"installation folder " + Quoted(folder));
  // A user's uninstall is recorded before anything goes: one that is ended
  // half-way is finished by the next start, rather than leaving half a
  // product.
  KeptFiles ownRecord(log);
  KeptFiles& record = removalRecord ? *removalRecord : ownRecord;
  if (realUninstall) {
    RegistrationSnapshot before;
    before.Take();
    record.BeginRecord(folder, RunKind::kUninstall, before.Recorded(), WriteCompactJson(config));
  }
  if (keep) ExpectTakingAway(config, folder, *keep);

  ReportFields& report = host.Report();
  report.version = VersionOfInstallation(folder);
  std::wstring downloadFolder;
  {
    RegKey key;
    if (key.Open(HKEY_CURRENT_USER, kProductKey, RegKey::kReadAccess) == ERROR_SUCCESS) {
      DWORD channel = 0;
      if (key.ReadDword(L"Channel", channel) == ERROR_SUCCESS && channel != 0) report.channel = static_cast<long>(channel);
      downloadFolder = ReadShortString(HKEY_CURRENT_USER, kProductKey, L"DownloadPath");
    }
  }
  // The event carries nothing that the removal changes: it goes out while
  // the removal runs, and the feedback follows it at the end.
  CHThread reporter;
  ReportOutcome reported;
  const bool reporting =
      realUninstall &&
      host.StartThread(reporter, [&reported, operation = report.operation, version = report.version,
                                  channel = report.channel](CHThread*) {
        reported = ReportEvent(operation, version, channel, 1, L"", 0);
      });
  if (uninstallMode) {
    DeleteRegistrationKey(HKEY_CURRENT_USER, kProductKey);
  }
  host.SetStatusText(kStatusComponents);
  if (uninstallMode) RunCleanUpCommands(host, config, folder);

  if (uninstallMode) SetProgressMilestone(host, 20, 50);
  host.SetStatusText(kStatusShortcuts);
  RemoveShortcuts(config["setup"], keep, folder, log);
  log.Step(L"shortcuts", keep ? L"taken away" : L"removed");
  EndEmulatorProcesses(RegisteredEmulatorFolder());

  host.SetStatusText(kStatusFiles);
  if (uninstallMode) SetProgressMilestone(host, 50, 100);
  // On a thread of its own while the window's messages are dispatched; on
  // this thread (the window waiting) when no thread can be had.
  CHThread remover;
  if (host.StartThread(remover,
                       [&config, &folder, keep, &log](CHThread*) { RemoveInstalledFiles(config, folder, keep, log); })) {
    remover.WaitWithMessages();
  } else {
    RemoveInstalledFiles(config, folder, keep, log);
  }

  if (host.UninstallEmulatorChosen()) RemoveEmulator(host, downloadFolder);

  host.SetStatusText(kStatusRegistry);
  if (uninstallMode) SetProgressPosition(host, 100);
  RemoveRegistrationKeys(false, log);

  if (realUninstall) {
    if (reporting) {
      reporter.WaitWithMessages();
    } else {
      reported = ReportEvent(report.operation, report.version, report.channel, 1, L"", 0);
    }
    log.Step(L"report", Utf8ToUtf16(ReportOutcomeText(reported)));
    std::vector<std::wstring> texts;
    const std::wstring feedback = host.FeedbackText();
    if (!feedback.empty()) texts.push_back(feedback);
    log.Step(L"feedback report", Utf8ToUtf16(ReportOutcomeText(SendFeedback(host.ChosenReasons(), texts))));
    if (!removalRecord) {
      record.Discard();
      RemoveEmptyInstallationFolders(config, log);
    }
    host.PostOperationDone();
  }
  return true;
}

}  // namespace

bool RunUninstall(IEngineHost& host, const std::wstring& uninstallerPath, KeptFiles* keep) {
  if (uninstallerPath.empty()) return RunUninstallSequence(host, GetModulePath(), L"", true, keep, nullptr);
  return RunUninstallSequence(host, uninstallerPath, uninstallerPath, false, keep, nullptr);
}

bool RunUninstallFromCopy(IEngineHost& host, const std::wstring& installedUninstaller, KeptFiles* removalRecord) {
  return RunUninstallSequence(host, GetModulePath(), installedUninstaller, true, nullptr, removalRecord);
}
