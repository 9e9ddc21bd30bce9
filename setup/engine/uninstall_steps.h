#pragma once
// The steps of an uninstall, shared by a user's uninstall, the removal
// before an update and the finishing of an uninstall that was ended
// half-way: the links, the installed files and folders, and the empty
// folders the install made. With a KeptFiles, what goes is taken away into
// it instead of deleted, so that an update that fails can put it back.

#include <json/value.h>

#include <string>
#include <vector>

#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/run_log.h"

// The links the configuration's "setup" records: on both desktops, in Quick
// Launch (unpinned first) and the Start-menu folder with all it holds.
void RemoveShortcuts(const Json::Value& setup, KeptFiles* keep, const std::wstring& installFolder, IRunLog& log);

// What the removal before an update is about to take away, told to `keep`
// at once: it records the places they come from in one write.
void ExpectTakingAway(const Json::Value& config, const std::wstring& folder, KeptFiles& keep);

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
