#pragma once
#include <windows.h>

#include <string>

// Opens a folder that all users share to Everyone: one entry with modify
// rights (read, write, execute, delete; not ownership or the access list
// itself), inherited by sub-folders and files. A folder whose explicit
// entries already name Everyone is left as it is. False when the folder's
// access list cannot be read or written, or was left alone.
bool GrantEveryoneModify(const std::wstring& folder);

// The access list `existing` (may be null) with the Everyone modify entry
// added; false when it cannot be built. `merged` owns the new list.
bool MergeEveryoneModify(PACL existing, PACL& merged);

// True when an explicit entry of the folder's access list names Everyone.
bool HasExplicitEveryoneEntry(const std::wstring& folder);
