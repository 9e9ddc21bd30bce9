#pragma once
// Folders that the elevated programs make for themselves, with the rights
// they need rather than the rights of the folder they lie in, and the checks
// that tell a folder they can trust from one another user prepared.

#include <windows.h>

#include <string>

// Administrators and SYSTEM only, nothing inherited from the parent: for a
// folder whose files an elevated program starts or trusts.
extern const wchar_t kAdministratorsOnlySddl[];
// As the system's program folder: Administrators and SYSTEM full control,
// Users read and execute, nothing inherited from the parent.
extern const wchar_t kProgramFolderSddl[];

// A new folder with the rights that `sddl` describes (a security descriptor
// in the system's string form). False when the folder exists already (it is
// never taken over) or cannot be made; GetLastError tells which.
bool CreateFolderWithRights(const std::wstring& path, const wchar_t* sddl);

// True when the open file or folder is owned by Administrators, SYSTEM, the
// system's installer service, or the account this program runs as: nobody
// else can have prepared it.
bool HasTrustedOwner(HANDLE object);

// True when the open file or folder's access list allows access to nobody
// but Administrators, SYSTEM and its owner: with a trusted owner
// (HasTrustedOwner), nobody else can add, replace or change what it holds.
bool OnlyOwnerAndAdministratorsHaveAccess(HANDLE object);

// What lies at a path that an elevated program is about to use as a folder.
enum class FolderTrust {
  Missing,     // nothing there
  Trusted,     // a plain folder with a trusted owner
  Link,        // a junction, symbolic link or other reparse point
  Untrusted,   // a folder someone else owns, or a file
};

// Looks at `path` itself, never following a link at its end.
FolderTrust InspectFolder(const std::wstring& path);

// The folder at `path`, made when missing (with the rights `sddl` describes,
// or the parent's when null) and judged by InspectFolder when it was there
// already or someone made it in the meantime. Missing: it could not be made.
FolderTrust MakeOrInspectFolder(const std::wstring& path, const wchar_t* sddl = nullptr);

// `bytes` random bytes from the system's generator as lowercase hex: for
// names that another user cannot guess in advance. Empty when the generator
// fails.
std::wstring RandomHexText(size_t bytes);
