#include "setup/engine/uninstall_steps.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "setup/engine/process_control.h"
#include "setup/engine/product_places.h"
#include "setup/engine/registration.h"
#include "setup/engine/removal_scope.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/shortcuts.h"
#include "setup/package/install_paths.h"
#include "setup/package/package_config.h"
#include "setup/package/uninstaller_config.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/files/shell_file_ops.h"
#include "sys/files/tree_removal.h"
#include "sys/system/shell_links.h"
#include "sys/text/number_text.h"

namespace {

constexpr DWORD kPauseAfterEnding = 100;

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

bool IsProgramFile(const std::wstring& path) {
  const wchar_t* extension = PathFindExtensionW(path.c_str());
  return EqualsIgnoringAsciiCase(extension, L".exe") || EqualsIgnoringAsciiCase(extension, L".dll");
}

}  // namespace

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
    UnpinFromTaskbar(link);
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

void ExpectTakingAway(const Json::Value& config, const std::wstring& folder, KeptFiles& keep) {
  std::vector<std::wstring> files = ConfigPathList(config, "files");
  files.push_back(UninstallerPathIn(folder));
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
  left += RemoveFile(UninstallerPathIn(installFolder), keep, installFolder, log) ? 0 : 1;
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
