#pragma once
// Folders that the elevated programs make for themselves, with the rights
// they need rather than the rights of the folder they lie in.

#include <string>

// Administrators and SYSTEM only, nothing inherited from the parent: for a
// folder whose files an elevated program starts or trusts.
extern const wchar_t kAdministratorsOnlySddl[];

// A new folder with the rights that `sddl` describes (a security descriptor
// in the system's string form). False when the folder exists already (it is
// never taken over) or cannot be made.
bool CreateFolderWithRights(const std::wstring& path, const wchar_t* sddl);

// `bytes` random bytes from the system's generator as lowercase hex: for
// names that another user cannot guess in advance. Empty when the generator
// fails.
std::wstring RandomHexText(size_t bytes);
