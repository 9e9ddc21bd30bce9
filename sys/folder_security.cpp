#include "sys/folder_security.h"

#include <windows.h>
#include <sddl.h>
#include <ntsecapi.h>

#include <vector>

#include "sys/unique_handle.h"

// Protected ("P"): the parent's inheritable entries do not apply; full
// access for BUILTIN\Administrators ("BA") and LocalSystem ("SY"), passed
// on to files and sub-folders.
const wchar_t kAdministratorsOnlySddl[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

bool CreateFolderWithRights(const std::wstring& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
    return false;
  // The conversion allocates the descriptor with LocalAlloc; the owner keeps it alive until
  // CreateDirectoryW has read it.
  UniqueHlocal owner(descriptor);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  return CreateDirectoryW(path.c_str(), &attributes) != FALSE;
}

std::wstring RandomHexText(size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (!RtlGenRandom(random.data(), static_cast<ULONG>(random.size()))) return L"";
  static const wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (unsigned char byte : random) {
    // The high half comes first, so the byte 0xA7 gives "a7" and the text is twice as long as the
    // byte count.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}
