#include "sys/security/folder_security.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <ntsecapi.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "sys/base/unique_handle.h"

// Protected ("P"): the parent's inheritable entries do not apply; full
// access for BUILTIN\Administrators ("BA") and LocalSystem ("SY"), passed
// on to files and sub-folders.
const wchar_t kAdministratorsOnlySddl[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
const wchar_t kInstallerOwnSddl[] = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
// 0x1200a9: read, list, traverse and execute (FILE_GENERIC_READ |
// FILE_GENERIC_EXECUTE) for BUILTIN\Users ("BU").
const wchar_t kProgramFolderSddl[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

bool CreateFolderWithRights(const std::wstring& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
    return false;
  UniqueHlocal owner(descriptor);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  return CreateDirectoryW(path.c_str(), &attributes) != FALSE;
}

namespace {

// The account of this process's token; empty when it cannot be read.
std::vector<BYTE> OwnAccount() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return {};
  return user;
}

bool IsSidText(PSID sid, const wchar_t* text) {
  PSID known = nullptr;
  if (!ConvertStringSidToSidW(text, &known)) return false;
  UniqueHlocal owner(known);
  return EqualSid(sid, known) != FALSE;
}

// Wine gives every file the signed-in user as its owner and derives the
// access list from the Unix mode, whatever was asked for.
bool SystemKeepsNoOwners() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// The access list's entries, each an allowing one for one of `sids` with
// `flags` and `mask` (when not zero); every one of `required` named.
bool AclHasOnly(PACL dacl, std::initializer_list<PSID> sids, BYTE flags, ACCESS_MASK mask, size_t required) {
  ACL_SIZE_INFORMATION size = {};
  if (!dacl || !GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) return false;
  std::vector<bool> named(sids.size());
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* raw = nullptr;
    if (!GetAce(dacl, i, &raw)) return false;
    const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
    if (mask != 0 && (ace->Header.AceFlags != flags || ace->Mask != mask)) return false;
    PSID aceSid = const_cast<DWORD*>(&ace->SidStart);
    size_t which = 0;
    for (PSID sid : sids) {
      if (EqualSid(aceSid, sid)) break;
      ++which;
    }
    if (which == sids.size()) return false;
    named[which] = true;
  }
  for (size_t i = 0; i < required; ++i) {
    if (!named[i]) return false;
  }
  return true;
}

UniqueHlocal SidOf(const wchar_t* text) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidW(text, &sid)) return UniqueHlocal();
  return UniqueHlocal(sid);
}

}  // namespace

bool GiveProgramFolderRights(HANDLE folder) {
  PSECURITY_DESCRIPTOR wanted = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProgramFolderSddl, SDDL_REVISION_1, &wanted, nullptr))
    return false;
  UniqueHlocal wantedOwner(wanted);
  BOOL present = FALSE, defaulted = FALSE;
  PACL wantedDacl = nullptr;
  if (!GetSecurityDescriptorDacl(wanted, &present, &wantedDacl, &defaulted) || !wantedDacl) return false;
  PSECURITY_DESCRIPTOR raw = nullptr;
  PACL dacl = nullptr;
  if (GetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &raw) ==
      ERROR_SUCCESS) {
    UniqueHlocal current(raw);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (dacl && GetSecurityDescriptorControl(raw, &control, &revision) && (control & SE_DACL_PROTECTED) &&
        dacl->AclSize == wantedDacl->AclSize && memcmp(dacl, wantedDacl, dacl->AclSize) == 0) {
      return true;
    }
  }
  return SetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                         nullptr, nullptr, wantedDacl, nullptr) == ERROR_SUCCESS;
}

bool IsAdministratorsOnlyDescriptor(PSECURITY_DESCRIPTOR descriptor) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE, present = FALSE;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner ||
      !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present ||
      !GetSecurityDescriptorControl(descriptor, &control, &revision) || !(control & SE_DACL_PROTECTED)) {
    return false;
  }
  if (!IsWellKnownSid(owner, WinBuiltinAdministratorsSid) && !IsWellKnownSid(owner, WinLocalSystemSid)) return false;
  const UniqueHlocal administrators = SidOf(L"BA"), system = SidOf(L"SY");
  return administrators && system &&
         AclHasOnly(dacl, {administrators.get(), system.get()}, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                    FILE_ALL_ACCESS, 2);
}

bool IsOwnerOnlyDescriptor(PSECURITY_DESCRIPTOR descriptor, PSID account) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE, present = FALSE;
  PACL dacl = nullptr;
  if (!descriptor || !account || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner ||
      !EqualSid(owner, account) || !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present) {
    return false;
  }
  const UniqueHlocal system = SidOf(L"SY");
  return system && AclHasOnly(dacl, {account, system.get()}, 0, 0, 0);
}

bool IsAdministratorsOnlyFolder(HANDLE folder) {
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                      nullptr, nullptr, nullptr, &raw) != ERROR_SUCCESS) {
    return false;
  }
  UniqueHlocal descriptor(raw);
  if (IsAdministratorsOnlyDescriptor(raw)) return true;
  if (!SystemKeepsNoOwners()) return false;
  const std::vector<BYTE> own = OwnAccount();
  return !own.empty() && IsOwnerOnlyDescriptor(raw, reinterpret_cast<const TOKEN_USER*>(own.data())->User.Sid);
}

bool HasTrustedOwner(HANDLE object) {
  PSID ownerSid = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &ownerSid, nullptr, nullptr, nullptr,
                      &raw) != ERROR_SUCCESS) {
    return false;
  }
  UniqueHlocal descriptor(raw);
  if (!ownerSid || !IsValidSid(ownerSid)) return false;
  if (IsWellKnownSid(ownerSid, WinBuiltinAdministratorsSid) || IsWellKnownSid(ownerSid, WinLocalSystemSid)) return true;
  // The service that owns the system's own folders.
  if (IsSidText(ownerSid, L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464")) return true;
  const std::vector<BYTE> own = OwnAccount();
  return !own.empty() && EqualSid(ownerSid, reinterpret_cast<const TOKEN_USER*>(own.data())->User.Sid);
}

// What others may do in a folder administrators keep: read, list, traverse
// and run (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, as Users have in the
// system's program folder), and the generic forms of those.
constexpr ACCESS_MASK kReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE | GENERIC_READ | GENERIC_EXECUTE;

bool OnlyAdministratorsMayChange(HANDLE object) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                      nullptr, &dacl, nullptr, &raw) != ERROR_SUCCESS) {
    return false;
  }
  UniqueHlocal descriptor(raw);
  if (!dacl) return false;  // no access list: everyone has full access
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    const bool administrator = IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
                               IsWellKnownSid(sid, WinLocalSystemSid) || EqualSid(sid, owner);
    if (!administrator && (allowed->Mask & ~kReadAndRun) != 0) return false;
  }
  return true;
}

FolderTrust InspectFolder(const std::wstring& path) {
  UniqueFile handle(CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) {
    const DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? FolderTrust::Missing
                                                                            : FolderTrust::Untrusted;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(handle.get(), &info)) return FolderTrust::Untrusted;
  // Some systems follow a link on opening even when asked not to; the
  // attributes of the name still show it.
  const DWORD named = GetFileAttributesW(path.c_str());
  if (((named == INVALID_FILE_ATTRIBUTES ? 0 : named) | info.dwFileAttributes) & FILE_ATTRIBUTE_REPARSE_POINT)
    return FolderTrust::Link;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderTrust::Untrusted;
  return HasTrustedOwner(handle.get()) ? FolderTrust::Trusted : FolderTrust::Untrusted;
}

FolderTrust MakeOrInspectFolder(const std::wstring& path, const wchar_t* sddl, bool* made) {
  if (made) *made = false;
  const FolderTrust trust = InspectFolder(path);
  if (trust != FolderTrust::Missing) return trust;
  if (sddl ? CreateFolderWithRights(path, sddl) : CreateDirectoryW(path.c_str(), nullptr) != FALSE) {
    if (made) *made = true;
    return FolderTrust::Trusted;
  }
  return GetLastError() == ERROR_ALREADY_EXISTS ? InspectFolder(path) : FolderTrust::Missing;
}

std::wstring RandomHexText(size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (!RtlGenRandom(random.data(), static_cast<ULONG>(random.size()))) return L"";
  static const wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (unsigned char byte : random) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}
