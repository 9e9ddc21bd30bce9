#include "setup/engine/emulator_removal.h"

#include <vector>

#include "setup/engine/product_places.h"
#include "setup/engine/registration.h"
#include "setup/engine/removal_scope.h"
#include "setup/engine/run_log_text.h"
#include "setup/engine/user_folder_removal.h"
#include "setup/package/install_paths.h"
#include "sys/files/file_state.h"
#include "sys/files/folder_walk.h"
#include "sys/files/tree_removal.h"
#include "sys/system/run_and_wait.h"

const wchar_t kEmulatorUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZanticAVM";

namespace {

const wchar_t kStatusEmulator[] = L"\x6B63\x5728\x5378\x8F7D\x6A21\x62DF\x5668...";  // 正在卸载模拟器...

std::wstring WithoutDoubledBackslashes(std::wstring path) {
  for (size_t at = path.find(L"\\\\"); at != std::wstring::npos; at = path.find(L"\\\\", at)) path.erase(at, 1);
  return path;
}

// The shared data folder: every user may write the application data
// folders, so it is reached one folder at a time from the system's folder,
// never through a link or another account's folder, and deleted through the
// handle so reached. The user's own application data first, the common one
// when it has none.
void DeleteSharedDataFolder(IRunLog& log) {
  const std::wstring subfolder = kSharedDataSubfolder;
  for (bool allUsers : {false, true}) {
    const std::wstring base = ApplicationDataFolder(allUsers);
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

}  // namespace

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
