#pragma once
// The installation folder: the rules that lead from a base or chosen folder
// to it, the one the pages start with, and making sure it can be used.

#include <string>
#include <vector>

#include "sys/base/unique_handle.h"

// The product's folder below a base folder: "<base>\Orvell\ZanticGC".
std::wstring InstallFolderBelow(const std::wstring& base);

// The installation folder for a folder chosen in the folder picker: white
// space trimmed, then "Orvell\ZanticGC" appended after a final backslash
// (a drive root such as "D:\") or "\Orvell\ZanticGC" otherwise.
std::wstring InstallFolderForChosenFolder(const std::wstring& chosen);

// The rule of the install start: the folder is not empty and has a drive or
// share root ("abc" has none). Whether it can be created is checked apart.
bool HasUsableRoot(const std::wstring& folder);

// The installation folder before the user changes it: below the "/D"
// argument when given, else the folder of the registered uninstaller when it
// still exists, else "<Program Files>\Orvell\ZanticGC".
std::wstring InitialInstallFolder(const std::wstring& folderArgument);

enum class FolderReadiness {
  Ready,
  NoRoot,        // empty, or no drive or share root
  NotCreatable,  // a folder on the way could not be made
  NotTrusted,    // a folder on the way is a link, or another user's
};

// Makes the installation folder usable, before anything is written into it.
// The installer works elevated, so a folder on the way that is a junction or
// link, or that another user owns, is refused: whoever made it could turn
// the writes elsewhere or put files beside the product. The installation
// folder and the one that holds it, when made here, get the rights of the
// system's program folder instead of those of the folder they lie in; an
// installation folder that was there already is given them too (users
// could otherwise replace the uninstaller and the clean-up commands that
// administrators later run), and refused when that cannot be done.
// `held`, when given, receives the installation folder open without delete
// sharing: while the caller keeps it, neither it nor a folder on its way
// can be renamed or swapped for a link. `madeAbove`, when given, receives
// the folders above the installation folder that were made here, deepest
// first (the uninstall takes them away again once they are empty).
FolderReadiness PrepareInstallFolder(const std::wstring& folder, UniqueFile* held = nullptr,
                                     std::vector<std::wstring>* madeAbove = nullptr);

// What the log says about a folder that is not ready.
const wchar_t* FolderRefusalText(FolderReadiness readiness);
