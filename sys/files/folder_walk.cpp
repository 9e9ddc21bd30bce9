#include "sys/files/folder_walk.h"

#include "sys/files/relative_open.h"
#include "sys/security/folder_security.h"

namespace {

constexpr ACCESS_MASK kCheckAccess = READ_CONTROL | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A plain folder with a trusted owner. Some systems follow a link on
// opening even when asked not to; the attributes of the name still show it.
bool IsTrustedPlainFolder(HANDLE entry, const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(entry, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const DWORD named = GetFileAttributesW(path.c_str());
  if (((named == INVALID_FILE_ATTRIBUTES ? 0 : named) | info.dwFileAttributes) & FILE_ATTRIBUTE_REPARSE_POINT)
    return false;
  return !IsReparsePointHandle(entry) && HasTrustedOwner(entry);
}

}  // namespace

FolderWalk OpenFolderBelow(const std::wstring& root, const std::wstring& relative, ACCESS_MASK access,
                           UniqueFile& folder) {
  folder.reset();
  UniqueFile parent(CreateFileW(root.c_str(), kCheckAccess | FILE_TRAVERSE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!parent) return IsMissing(GetLastError()) ? FolderWalk::kMissing : FolderWalk::kRefused;
  std::wstring path = root;
  for (size_t start = 0; start <= relative.size();) {
    size_t end = relative.find(L'\\', start);
    if (end == std::wstring::npos) end = relative.size();
    const std::wstring name = relative.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == L"." || name == L"..") return FolderWalk::kRefused;
    RelativeOpen how;
    how.access = kCheckAccess | (end == relative.size() ? access : FILE_TRAVERSE);
    how.share = kShareAll;
    how.options = kNtDirectoryFile | kNtOpenForBackup;
    UniqueFile entry = OpenRelative(parent.get(), name, how);
    path += L"\\" + name;
    if (!entry) return IsMissing(GetLastError()) ? FolderWalk::kMissing : FolderWalk::kRefused;
    if (!IsTrustedPlainFolder(entry.get(), path)) return FolderWalk::kRefused;
    parent = std::move(entry);
  }
  folder = std::move(parent);
  return FolderWalk::kOpened;
}
