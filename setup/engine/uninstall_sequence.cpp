#include "setup/engine/uninstall_sequence.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "net/report.h"
#include "setup/package/install_paths.h"
#include "setup/engine/package_commands.h"
#include "setup/package/package_config.h"
#include "setup/engine/post_install.h"
#include "setup/engine/process_control.h"
#include "setup/engine/recovery/registration_snapshot.h"
#include "setup/engine/removal_scope.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/uninstaller_config.h"
#include "setup/engine/user_folder_removal.h"
#include "sys/files/file_state.h"
#include "sys/files/folder_walk.h"
#include "sys/json/json_text.h"
#include "sys/files/known_folders.h"
#include "sys/text/number_text.h"
#include "sys/system/os_version.h"
#include "sys/system/reg_key.h"
#include "sys/system/run_and_wait.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/shell_links.h"
#include "sys/text/utf8_text.h"
#include "sys/system/version_info.h"
#include "sys/base/thread.h"
#include "sys/files/tree_removal.h"

const wchar_t kEmulatorUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZanticAVM";

namespace {

constexpr DWORD kShortValueSize = 100;
constexpr DWORD kPauseAfterEnding = 100;

const wchar_t kStatusComponents[] = L"\x6B63\x5728\x5378\x8F7D\x7EC4\x4EF6";                  // 正在卸载组件
const wchar_t kStatusShortcuts[] = L"\x6B63\x5728\x5220\x9664\x5FEB\x6377\x65B9\x5F0F...";   // 正在删除快捷方式...
const wchar_t kStatusFiles[] = L"\x6B63\x5728\x5220\x9664\x6587\x4EF6...";                   // 正在删除文件...
const wchar_t kStatusEmulator[] = L"\x6B63\x5728\x5378\x8F7D\x6A21\x62DF\x5668...";          // 正在卸载模拟器...
const wchar_t kStatusRegistry[] = L"\x6B63\x5728\x6E05\x7406\x6CE8\x518C\x8868...";          // 正在清理注册表...

std::wstring ReadShortString(HKEY root, const wchar_t* path, const wchar_t* name) {
  RegKey key;
  if (key.Open(root, path, RegKey::kReadAccess) != ERROR_SUCCESS) return {};
  wchar_t buffer[kShortValueSize] = {};
  DWORD count = kShortValueSize;
  if (key.ReadString(name, buffer, count) != ERROR_SUCCESS) return {};
  buffer[kShortValueSize - 1] = 0;
  return buffer;
}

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

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Deletes a file as DeleteFileQuietly does; a file that stays is told to
// the log with the error of the plain deletion. False when it stays.
bool DeleteFileTold(const std::wstring& path, IRunLog& log) {
  if (DeleteFileW(path.c_str())) return true;
  const DWORD error = GetLastError();
  if (IsMissing(error) || DeleteFileQuietly(path) || !FileOrFolderExists(path)) return true;
  log.FileFailed(FileAction::kDelete, path, error);
  return false;
}

// Takes a file away into `keep` when there is one, else deletes it; a file
// that cannot be kept is deleted as it always was. False when it stays.
bool RemoveFile(const std::wstring& path, KeptFiles* keep, const std::wstring& installFolder, IRunLog& log) {
  if (keep && keep->TakeAway(path, installFolder)) return true;
  return !FileOrFolderExists(path) || DeleteFileTold(path, log);
}

// False when the folder stays.
bool RemoveTree(const std::wstring& path, KeptFiles* keep, const std::wstring& installFolder, IRunLog& log) {
  if (keep) keep->TakeAwayTree(path, installFolder);
  // The files are gone by now, so the folder is usually empty; the shell's
  // tree deletion (slow) only for one that still holds something.
  if (!FileOrFolderExists(path) || RemoveDirectoryW(path.c_str())) return true;
  const DWORD error = GetLastError();
  if (DeleteFolderTree(path) || !FileOrFolderExists(path)) return true;
  log.FileFailed(FileAction::kDelete, path, error);
  return false;
}

void RemoveShortcuts(const Json::Value& setup, KeptFiles* keep, const std::wstring& installFolder, IRunLog& log) {
  for (const ShortcutEntry& entry : ConfigShortcuts(setup, "desktop")) {
    if (entry.name.empty()) continue;
    for (bool allUsers : {false, true}) {
      const std::wstring link = ShortcutPath(GetDesktopFolder(allUsers), entry.name);
      if (!link.empty()) RemoveFile(link, keep, installFolder, log);
    }
  }
  for (const ShortcutEntry& entry : ConfigShortcuts(setup, "taskbar")) {
    if (entry.name.empty()) continue;
    const std::wstring link = ShortcutPath(GetQuickLaunchFolder(), entry.name);
    if (IsNt6OrLater()) ShellExecuteW(nullptr, L"taskbarunpin", link.c_str(), nullptr, nullptr, 0);
    if (!link.empty()) RemoveFile(link, keep, installFolder, log);
  }
  const std::wstring startMenu = StartMenuFolder();
  if (startMenu.empty()) return;
  // Its own links first, so that the folder usually goes empty.
  if (!keep) {
    for (const ShortcutEntry& entry : ConfigShortcuts(setup, "desktop")) {
      const std::wstring link = ShortcutPath(startMenu, entry.name);
      if (!entry.name.empty() && FileOrFolderExists(link)) DeleteFileTold(link, log);
    }
  }
  RemoveTree(startMenu, keep, installFolder, log);
}

std::wstring WithoutDoubledBackslashes(std::wstring path) {
  for (size_t at = path.find(L"\\\\"); at != std::wstring::npos; at = path.find(L"\\\\", at)) path.erase(at, 1);
  return path;
}

std::wstring SpecialFolderCreated(int csidl) {
  wchar_t path[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE) ? path : L"";
}

// The shared data folder: every user may write the application data
// folders, so it is reached one folder at a time from the system's folder,
// never through a link or another account's folder, and deleted through the
// handle so reached. The user's own application data first, the common one
// when it has none.
void DeleteSharedDataFolder(IRunLog& log) {
  const std::wstring subfolder = L"Orvell\\ZanticGameCenter";
  for (int root : {CSIDL_APPDATA, CSIDL_COMMON_APPDATA}) {
    const std::wstring base = SpecialFolderCreated(root);
    if (base.empty()) continue;
    const std::wstring named = Quoted(base + L"\\" + subfolder);
    UniqueFile folder;
    const FolderWalk walk = OpenFolderBelow(base, subfolder, kTreeRemovalAccess, folder);
    if (walk == FolderWalk::kMissing) continue;
    log.Step(L"data folder " + named, walk == FolderWalk::kRefused
                                          ? L"left: a link or another account's folder is on its way"
                                      : DeleteOpenTreeWithoutFollowingLinks(folder.get())
                                          ? L"deleted"
                                          : L"not all of it could be deleted");
    return;
  }
}

// The folder of the emulator's registered uninstaller (quoted or not);
// empty when the emulator is not registered or its folder is a root.
std::wstring RegisteredEmulatorFolder() {
  std::wstring program =
      ProgramPathOfValue(ReadShortString(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey, L"UninstallString"));
  const size_t at = program.find_last_of(L"\\/");
  if (at == std::wstring::npos) return L"";
  program.resize(at);
  return RemovalScope(program).Folder();
}

void RemoveEmulator(IEngineHost& host, const std::wstring& downloadFolder) {
  host.SetStatusText(kStatusEmulator);
  const std::wstring uninstaller = ReadShortString(HKEY_LOCAL_MACHINE, kEmulatorUninstallKey, L"UninstallString");
  if (!FileOrFolderExists(uninstaller)) {
    host.Log().Step(L"emulator", L"no uninstaller of it is registered");
    return;
  }
  std::wstring command;
  if (host.DeleteGameDataChosen()) {
    DeleteSharedDataFolder(host.Log());
    // The download folders come from the user's own settings: they go with
    // the user's rights, never with the uninstaller's.
    std::vector<std::wstring> downloads;
    if (!downloadFolder.empty()) {
      for (const wchar_t* part : {L"\\APK", L"\\Emulator"}) {
        std::wstring folder = WithoutDoubledBackslashes(downloadFolder + part);
        if (FileOrFolderExists(folder)) downloads.push_back(std::move(folder));
      }
    }
    DeleteFoldersAsDesktopUser(host.UserFolderRemover(), downloads, host.Window(), host.Log());
    command = L"\"" + uninstaller + L"\" /udeletedata";
  } else {
    command = L"\"" + uninstaller + L"\" /ureservedata";
  }
  RunAndWait(command);
  host.Log().Step(L"emulator", L"its uninstaller ran: " + command);
}

bool IsProgramFile(const std::wstring& path) {
  const wchar_t* extension = PathFindExtensionW(path.c_str());
  return EqualsIgnoringAsciiCase(extension, L".exe") || EqualsIgnoringAsciiCase(extension, L".dll");
}

// What the removal before an update is about to take away, told to `keep`
// at once: it records the places they come from in one write.
void ExpectTakingAway(const Json::Value& config, const std::wstring& folder, KeptFiles& keep) {
  std::vector<std::wstring> files = ConfigPathList(config, "files");
  files.push_back(folder + L"\\unins000.exe");
  for (const char* list : {"desktop", "taskbar"}) {
    for (const ShortcutEntry& entry : ConfigShortcuts(config["setup"], list)) {
      if (entry.name.empty()) continue;
      files.push_back(ShortcutPath(GetDesktopFolder(true), entry.name));
      files.push_back(ShortcutPath(GetDesktopFolder(false), entry.name));
      files.push_back(ShortcutPath(GetQuickLaunchFolder(), entry.name));
      if (!StartMenuFolder().empty()) files.push_back(ShortcutPath(StartMenuFolder(), entry.name));
    }
  }
  std::vector<std::wstring> folders = ConfigPathList(config, "folders");
  folders.push_back(folder);
  if (!StartMenuFolder().empty()) folders.push_back(StartMenuFolder());
  keep.WillTakeAway(files, folders);
}

void RemoveRegistrationKeys(bool productKey, IRunLog& log) {
  RegKey uninstall;
  LONG removed = uninstall.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                RegKey::kWriteAccess);
  if (removed == ERROR_SUCCESS) removed = uninstall.DeleteChild(L"ZanticGC");
  if (productKey) {
    RegKey orvell;
    if (orvell.Open(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell", RegKey::kWriteAccess) == ERROR_SUCCESS)
      orvell.DeleteChild(L"ZanticGC");
  }
  FlushRegistration();
  log.Step(L"registration", removed == ERROR_SUCCESS          ? L"removed"
                            : removed == ERROR_FILE_NOT_FOUND ? L"none to remove"
                                                              : L"could not be removed (error " +
                                                                    DecimalText(removed) + L")");
}

}  // namespace

void CompleteRemoval(const Json::Value& config, IRunLog& log) {
  const std::wstring folder = ConfigInstallFolder(config);
  if (folder.empty()) return;
  RemoveShortcuts(config["setup"], nullptr, folder, log);
  RemoveInstalledFiles(config, folder, nullptr, log);
  RemoveRegistrationKeys(true, log);
}

void RemoveEmptyInstallationFolders(const Json::Value& config, IRunLog& log) {
  const RemovalScope scope(ConfigInstallFolder(config));
  if (scope.Folder().empty()) return;
  std::vector<std::wstring> folders = scope.FoldersAbove(ConfigPathList(config, kCreatedParentsKey));
  folders.insert(folders.begin(), scope.Folder());
  RemoveFoldersWhileEmpty(folders, log);
}

void RemoveFoldersWhileEmpty(const std::vector<std::wstring>& folders, IRunLog& log) {
  std::wstring removed;
  for (const std::wstring& folder : folders) {
    const EmptyFolderRemoval result = RemoveFolderIfEmpty(folder);
    if (result == EmptyFolderRemoval::kMissing) continue;
    if (result != EmptyFolderRemoval::kRemoved) {
      log.Step(L"folder " + Quoted(folder), result == EmptyFolderRemoval::kNotEmpty
                                                ? L"stays: it holds something"
                                                : L"left: a link or another account's folder is on its way");
      break;
    }
    removed += (removed.empty() ? L"" : L", ") + Quoted(folder);
  }
  if (!removed.empty()) log.Step(L"empty folders", L"removed: " + removed);
}

void RemoveInstalledFiles(const Json::Value& config, const std::wstring& installFolder, KeptFiles* keep,
                          IRunLog& log) {
  // Only what lies inside the recorded installation folder is touched.
  const RemovalScope scope(installFolder);
  if (scope.Folder().empty()) {
    log.Step(L"files", L"none removed: the installation folder is a root or cannot be resolved");
    return;
  }
  size_t files = 0, left = 0, outside = 0;
  // Files that go for good are checked through their held folders; those
  // kept aside for an update (moved, links and all) as the scope checks
  // them.
  HeldFolders held(scope);
  for (const std::wstring& path : ConfigPathList(config, "files")) {
    if (keep ? !scope.Allows(path, false) : !held.AllowsFile(path)) {
      ++outside;
      continue;
    }
    // A program file that a process runs or has loaded does not open for
    // writing: only then are the processes that use that very file looked
    // for. (Listing every process's modules first costs more than the whole
    // removal.)
    if (IsProgramFile(path) && FileOrFolderExists(path) && !OpensForWriting(path) && EndProcessesUsingFile(path))
      Sleep(kPauseAfterEnding);
    if (keep && keep->TakeAway(path, installFolder)) {
      ++files;
    } else if (DeleteFileW(path.c_str())) {
      ++files;
    } else if (const DWORD error = GetLastError(); !IsMissing(error)) {
      // A listed file that is now a link to a folder is no file of ours.
      if (!keep && !scope.Allows(path, false)) {
        ++outside;
        continue;
      }
      log.FileFailed(FileAction::kDelete, path, error);
      ++left;
    }
  }
  held.Release();
  left += RemoveFile(installFolder + L"\\unins000.exe", keep, installFolder, log) ? 0 : 1;
  std::vector<std::wstring> folders;
  for (const std::wstring& path : ConfigPathList(config, "folders")) {
    if (scope.Allows(path, true)) {
      folders.push_back(path);
    } else {
      ++outside;
    }
  }
  // Deepest first when they go for good: each folder is then empty by its
  // turn and needs no tree deletion. (Folders kept aside move whole, in the
  // recorded order.)
  if (!keep) SortDeepestFirst(folders);
  for (const std::wstring& path : folders) left += RemoveTree(path, keep, installFolder, log) ? 0 : 1;
  if (PathIsDirectoryEmptyW(installFolder.c_str())) {
    if (keep) {
      keep->WillRemoveFolder(installFolder);
      RemoveDirectoryW(installFolder.c_str());
    } else {
      DeleteFolderTree(installFolder);
    }
  }
  std::wstring result = DecimalText(files) + L" files removed, " + DecimalText(folders.size()) +
                        L" folders listed, " + DecimalText(left) + L" could not be removed";
  if (outside) result += L", " + DecimalText(outside) + L" outside the installation folder left alone";
  result += FileOrFolderExists(installFolder) ? L"; the installation folder stays" : L"; the installation folder is gone";
  log.Step(L"files", result);
}

namespace {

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
    RegKey orvell;
    if (orvell.Open(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell", RegKey::kWriteAccess) == ERROR_SUCCESS) {
      orvell.DeleteChild(L"ZanticGC");
    }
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
