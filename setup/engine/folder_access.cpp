#include "setup/engine/folder_access.h"

#include <windows.h>

#include <aclapi.h>

#include <vector>

#include "sys/base/unique_handle.h"
#include "sys/files/path_compare.h"
#include "sys/security/folder_security.h"

namespace {

using UniqueSid = UniqueAny<PSID, &FreeSid>;

UniqueSid EveryoneSid() {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  UniqueSid sid;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, sid.put());
  return sid;
}

// The folder's access list (owned by `descriptor`); false when unreadable.
bool ReadDacl(const std::wstring& folder, UniqueHlocal& descriptor, PACL& dacl) {
  std::vector<wchar_t> path(folder.begin(), folder.end());
  path.push_back(0);
  PSECURITY_DESCRIPTOR raw = nullptr;
  dacl = nullptr;
  if (GetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &raw) != ERROR_SUCCESS) {
    return false;
  }
  descriptor.reset(raw);
  return true;
}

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
  access.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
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

namespace {

bool IsReparsePoint(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The path the system resolves an open folder to, without its "\\?\" prefix.
std::wstring FinalPath(HANDLE folder) {
  wchar_t path[MAX_PATH * 2];
  DWORD length = GetFinalPathNameByHandleW(folder, path, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= MAX_PATH * 2) return {};
  std::wstring result(path, length);
  if (result.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + result.substr(8);
  if (result.compare(0, 4, L"\\\\?\\") == 0) return result.substr(4);
  return result;
}

UniqueFile OpenFolder(const std::wstring& path, DWORD share) {
  return UniqueFile(CreateFileW(path.c_str(), READ_CONTROL, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Creates the folders of `relative` below `base` one at a time, never
// through a reparse point, and never into a folder another user made.
FolderGrant MakeFolders(const std::wstring& base, const std::wstring& relative, std::wstring& folder) {
  folder = base;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find(L'\\', start);
    if (end == std::wstring::npos) end = relative.size();
    if (end > start) {
      folder += L"\\" + relative.substr(start, end - start);
      const FolderTrust trust = MakeOrInspectFolder(folder);
      if (trust == FolderTrust::Missing) return FolderGrant::Failed;
      if (trust != FolderTrust::Trusted) return FolderGrant::Refused;
    }
    start = end + 1;
  }
  return FolderGrant::Granted;
}

}  // namespace

FolderGrant OpenFolderToEveryone(const std::wstring& base, const std::wstring& relative) {
  UniqueFile baseHandle = OpenFolder(base, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!baseHandle) return FolderGrant::Failed;
  const std::wstring baseFinal = FinalPath(baseHandle.get());
  std::wstring folder;
  FolderGrant made = MakeFolders(base, relative, folder);
  if (made != FolderGrant::Granted) return made;

  // Held without delete sharing until the grant is written: neither the
  // folder nor a folder above it can be renamed or swapped for a link
  // meanwhile.
  UniqueFile handle(CreateFileW(folder.c_str(), READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return FolderGrant::Failed;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(handle.get(), &info)) return FolderGrant::Failed;
  if (IsReparsePoint(info.dwFileAttributes) || !HasTrustedOwner(handle.get())) return FolderGrant::Refused;
  // A link that the checks above missed (one planted between them and the
  // open) shows in where the open led.
  const std::wstring final = FinalPath(handle.get());
  if (baseFinal.empty() || final.empty() || !IsSamePath(final, baseFinal + L"\\" + relative)) {
    return FolderGrant::Refused;
  }

  UniqueSid everyone = EveryoneSid();
  PSECURITY_DESCRIPTOR raw = nullptr;
  PACL dacl = nullptr;
  if (!everyone || GetSecurityInfo(handle.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                   nullptr, &raw) != ERROR_SUCCESS) {
    return FolderGrant::Failed;
  }
  UniqueHlocal descriptor(raw);
  if (dacl && NamesSid(dacl, everyone.get())) return FolderGrant::AlreadyOpen;
  PACL merged = nullptr;
  if (!MergeEveryoneModify(dacl, merged)) return FolderGrant::Failed;
  UniqueHlocal mergedOwner(merged);
  // Written to the folder alone, through the handle that was checked: the
  // entry is inherited by what is made in the folder from now on, but is
  // not passed on to what it already holds (SetSecurityInfo would pass it
  // on, and a hard link a user left in the folder could make that a file
  // of the system's), nor written by name.
  SECURITY_DESCRIPTOR written;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(raw, &control, &revision);
  const SECURITY_DESCRIPTOR_CONTROL kept = control & (SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED);
  if (!InitializeSecurityDescriptor(&written, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&written, TRUE, merged, FALSE) ||
      (kept && !SetSecurityDescriptorControl(&written, kept, kept))) {
    return FolderGrant::Failed;
  }
  return SetKernelObjectSecurity(handle.get(), DACL_SECURITY_INFORMATION, &written) ? FolderGrant::Granted
                                                                                    : FolderGrant::Failed;
}
