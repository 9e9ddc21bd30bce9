#pragma once
#include <windows.h>

#include <string>

enum class FolderGrant {
  Granted,      // the Everyone entry was added
  AlreadyOpen,  // an explicit entry already names Everyone; nothing changed
  Refused,      // a junction or link on the way, or a folder another user made; nothing granted
  Failed,       // missing base, folder not creatable, access list not readable or writable
};

// Opens the folder `base`\`relative` that all users share to Everyone: one
// entry with modify rights (read, write, execute, delete; not ownership or
// the access list itself), inherited by sub-folders and files. Folders
// missing below `base` are created here. Every user may create folders in
// the shared application data, so a user could have planted a junction that
// turns this grant onto the program folder: when a folder below `base` is a
// reparse point, or the folder opened is not the one named, nothing is
// created through it and nothing is granted; so too when a folder on the way
// belongs to another user. The entry is written through the checked handle,
// to the folder alone.
FolderGrant OpenFolderToEveryone(const std::wstring& base, const std::wstring& relative);

// The access list `existing` (may be null) with the Everyone modify entry
// added; false when it cannot be built. `merged` owns the new list.
bool MergeEveryoneModify(PACL existing, PACL& merged);

// True when an explicit entry of the folder's access list names Everyone.
bool HasExplicitEveryoneEntry(const std::wstring& folder);
