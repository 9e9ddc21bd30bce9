#pragma once
// Folders that the elevated programs make for themselves, with the rights
// they need rather than the rights of the folder they lie in, and the checks
// that tell a folder they can trust from one another user prepared.

#include <windows.h>

#include <string>

// Administrators and SYSTEM only, nothing inherited from the parent: for a
// folder whose files an elevated program starts or trusts.
extern const wchar_t kAdministratorsOnlySddl[];
// The same with Administrators as the owner, whatever account made it: for a
// folder that a later elevated start must be able to tell from one that an
// unelevated program of the same account prepared.
extern const wchar_t kInstallerOwnSddl[];
// As the system's program folder: Administrators and SYSTEM full control,
// Users read and execute, nothing inherited from the parent.
extern const wchar_t kProgramFolderSddl[];

// A new folder with the rights that `sddl` describes (a security descriptor
// in the system's string form). False when the folder exists already (it is
// never taken over) or cannot be made; GetLastError tells which.
bool CreateFolderWithRights(const std::wstring& path, const wchar_t* sddl);

// Gives the open folder exactly the access list of kProgramFolderSddl,
// protected from the parent's, when it has another (an existing folder made
// with the rights of the folder it lies in, say). True when it has it now.
bool GiveProgramFolderRights(HANDLE folder);

// True when the open file or folder is owned by Administrators, SYSTEM, the
// system's installer service, or the account this program runs as: nobody
// else can have prepared it.
bool HasTrustedOwner(HANDLE object);

// True when the open folder is one only an elevated program can have made
// and only administrators can change: owned by Administrators or SYSTEM,
// with exactly the access list of kAdministratorsOnlySddl (protected, full
// control for those two, nothing for anyone else). Where the system keeps
// no owners or access lists of its own (Wine, which gives every file the
// signed-in user and derives the list from the Unix mode), the nearest it
// can tell: owned by this account, with no entry for anyone but SYSTEM and
// the owner.
bool IsAdministratorsOnlyFolder(HANDLE folder);
// The rule above on a security descriptor (owner and access list read).
bool IsAdministratorsOnlyDescriptor(PSECURITY_DESCRIPTOR descriptor);
// The nearest rule where the system keeps no owners: owned by `account`,
// every entry for SYSTEM or `account`.
bool IsOwnerOnlyDescriptor(PSECURITY_DESCRIPTOR descriptor, PSID account);
// True when the open file or folder's access list lets nobody but
// Administrators, SYSTEM and its owner change it or what it holds (others
// may at most read and run it): with a trusted owner (HasTrustedOwner),
// nobody else can add, replace or change what it holds.
bool OnlyAdministratorsMayChange(HANDLE object);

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
// `made`, when given, tells whether this call made it.
FolderTrust MakeOrInspectFolder(const std::wstring& path, const wchar_t* sddl = nullptr, bool* made = nullptr);

// `bytes` random bytes from the system's generator as lowercase hex: for
// names that another user cannot guess in advance. Empty when the generator
// fails.
std::wstring RandomHexText(size_t bytes);
