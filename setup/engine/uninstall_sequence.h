#pragma once
// Removal of an installation as its uninstaller configuration records it.

#include <json/value.h>

#include <string>
#include <vector>

#include "setup/engine/engine_host.h"
#include "setup/engine/recovery/kept_stash.h"

// Runs the uninstall sequence. With an empty path the configuration is that
// of the running program (a real uninstall, which ends with the reports and
// OperationDoneMessage); otherwise that of the uninstaller file named (the
// removal before an update). The host's mode decides whether the clean-up
// commands run, the product's user key goes and the progress bar moves.
// False, with nothing removed, when the configuration cannot be read, names
// no installation folder, or (with a path) names another folder than the one
// that holds the uninstaller file. With `keep` the files, folders and
// shortcuts are not deleted but taken away into it, so that an update that
// fails can put them back.
bool RunUninstall(IEngineHost& host, const std::wstring& uninstallerPath, KeptFiles* keep = nullptr);

// A user's uninstall run by the temporary copy of `installedUninstaller`:
// as RunUninstall with an empty path (the copy's own configuration), but
// nothing is removed unless that configuration records the folder that
// holds `installedUninstaller` — a configuration swapped in on the way
// cannot point the removal anywhere else.
// With `removalRecord` the record of the uninstall (see CompleteRemoval) is
// left to the caller to discard once its own last step is done.
bool RunUninstallFromCopy(IEngineHost& host, const std::wstring& installedUninstaller,
                          KeptFiles* removalRecord = nullptr);

// What a user's uninstall removes, done again for one that was ended
// half-way: the shortcuts, the installed files and folders, and the
// registration (the uninstall entry and the product key), as the
// configuration records them. Clean-up commands, the emulator and the
// reports are not run again.
void CompleteRemoval(const Json::Value& config, IRunLog& log);

// The installation folder and the folders above it that its install made
// (kCreatedParentsKey: only those on its own path), innermost first, each
// removed only when it is empty (RemoveFoldersWhileEmpty). The last step of
// a user's uninstall, once the record of the run, which lies beside the
// installation folder, is gone.
void RemoveEmptyInstallationFolders(const Json::Value& config, IRunLog& log);
// Removes `folders`, each holding the one before it, in that order, each
// only when it is empty and reached without a link on its way
// (RemoveFolderIfEmpty); one that stays keeps those after it. Missing ones
// are passed over.
void RemoveFoldersWhileEmpty(const std::vector<std::wstring>& folders, IRunLog& log);

// Deletes the recorded files (ending the programs that run or load a listed
// .exe or .dll first), the uninstaller, the recorded folders with everything
// below them, and the installation folder when it is left empty. Listed paths
// outside the installation folder, or reached through a junction or link
// below it, are left alone; so is everything when the folder is a root.
// With `keep`, what is removed is taken away into it (see RunUninstall).
// What cannot be removed is told to `log`, and the counts at the end.
void RemoveInstalledFiles(const Json::Value& config, const std::wstring& installFolder, KeptFiles* keep = nullptr,
                          IRunLog& log = NoRunLog());

// The registry keys of the emulator that the product installs.
extern const wchar_t kEmulatorUninstallKey[];
