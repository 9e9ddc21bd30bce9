#pragma once
// Reaching a folder below a system folder that other users can write (the
// shared application data), as an elevated program must.
//
// Opening `C:\ProgramData\Orvell\ZanticGameCenter` by its full path follows
// whatever each name on the way is: a user who made `Orvell` a junction
// leads the program into any folder. Here the system's folder is found by
// the system, and each name below it is opened relative to the handle of the
// folder before it, the entry itself rather than what a link leads to; a
// link, a file, or a folder that another account owns stops the walk before
// anything is done in it.

#include <windows.h>

#include <string>

#include "sys/base/unique_handle.h"

enum class FolderWalk {
  kOpened,   // every folder on the way is a plain folder with a trusted owner
  kMissing,  // a folder on the way does not exist
  kRefused,  // a link, a file or another account's folder on the way, or one that does not open
};

// Opens `root`\`relative` (names separated by single backslashes, none
// empty, "." or ".."). `root` is a
// folder the system names (a known folder) and is taken as it is; every
// folder below it, the last one included, must be a plain folder that
// HasTrustedOwner accepts. The last one is opened with `access` as well as
// what the checks need, shared for reading, writing and deletion.
FolderWalk OpenFolderBelow(const std::wstring& root, const std::wstring& relative, ACCESS_MASK access,
                           UniqueFile& folder);
