/*
 * Adds one inheritable Everyone entry to a folder's access list through the Win32 security calls.
 * GrantEveryoneModify reads the current list, stops when Everyone is already named, lets
 * MergeEveryoneModify build a new list and writes that back; HasExplicitEveryoneEntry does the
 * reading and the check alone. What the system allocates goes straight to an owner that frees it
 * at scope end. The list read from a folder lies inside its descriptor, so the descriptor has to
 * outlive its use.
 */
#include "setup/folder_access.h"

#include <windows.h>

#include <aclapi.h>

#include <vector>

#include "sys/unique_handle.h"

namespace {

using UniqueSid = UniqueAny<PSID, &FreeSid>;

// Builds S-1-1-0, which means Everyone in any display language, so no localized account name is
// needed. The result is empty when the allocation fails; callers test for that.
UniqueSid EveryoneSid() {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  UniqueSid sid;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, sid.put());
  return sid;
}

// The folder's access list (owned by `descriptor`); false when unreadable.
bool ReadDacl(const std::wstring& folder, UniqueHlocal& descriptor, PACL& dacl) {
  // The call takes a non-const string, hence a writable, null-terminated copy.
  std::vector<wchar_t> path(folder.begin(), folder.end());
  path.push_back(0);
  PSECURITY_DESCRIPTOR raw = nullptr;
  dacl = nullptr;
  if (GetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &raw) != ERROR_SUCCESS) {
    return false;
  }
  // A true result can still leave `dacl` null: the object then has no access list.
  descriptor.reset(raw);
  return true;
}

// Only the trustee is compared, so an entry that denies counts as much as one that grants. A list
// that cannot be expanded reads as not naming `sid`.
bool NamesSid(PACL dacl, PSID sid) {
  ULONG count = 0;
  PEXPLICIT_ACCESS_W entries = nullptr;
  if (GetExplicitEntriesFromAclW(dacl, &count, &entries) != ERROR_SUCCESS) return false;
  UniqueHlocal owner(entries);
  for (ULONG i = 0; i < count; ++i) {
    const TRUSTEE_W& trustee = entries[i].Trustee;
    if (trustee.TrusteeForm == TRUSTEE_IS_SID && EqualSid(reinterpret_cast<PSID>(trustee.ptstrName), sid)) return true;
  }
  return false;
}

}  // namespace

bool MergeEveryoneModify(PACL existing, PACL& merged) {
  UniqueSid everyone = EveryoneSid();
  if (!everyone) return false;
  EXPLICIT_ACCESS_W access = {};
  // DELETE is not part of the FILE_GENERIC_* rights and has to be added by name.
  access.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
  // GRANT_ACCESS adds to the rights an existing entry allows; SET_ACCESS would replace them.
  access.grfAccessMode = GRANT_ACCESS;
  access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone.get());
  merged = nullptr;
  return SetEntriesInAclW(1, &access, existing, &merged) == ERROR_SUCCESS;
}

bool HasExplicitEveryoneEntry(const std::wstring& folder) {
  UniqueSid everyone = EveryoneSid();
  UniqueHlocal descriptor;
  PACL dacl = nullptr;
  return everyone && ReadDacl(folder, descriptor, dacl) && dacl && NamesSid(dacl, everyone.get());
}

bool GrantEveryoneModify(const std::wstring& folder) {
  UniqueSid everyone = EveryoneSid();
  UniqueHlocal descriptor;
  PACL dacl = nullptr;
  if (!everyone || !ReadDacl(folder, descriptor, dacl)) return false;
  if (dacl && NamesSid(dacl, everyone.get())) return false;

  PACL merged = nullptr;
  if (!MergeEveryoneModify(dacl, merged)) return false;
  UniqueHlocal mergedOwner(merged);
  // The path goes in a buffer of its own length, however long it is.
  std::vector<wchar_t> path(folder.begin(), folder.end());
  path.push_back(0);
  // The system also passes the inheritable entry on to files and folders already below, so a large
  // tree takes time.
  return SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, merged,
                               nullptr) == ERROR_SUCCESS;
}
