#include "sys/link_free_open.h"

#include <algorithm>
#include <vector>

#include "sys/path_compare.h"
#include "sys/path_roots.h"

namespace {

// "C:\a\b" as the native root "\??\C:\" and the names "a", "b"; a share as
// "\??\UNC\server\share\". False for any other form, and for a name that is
// empty, "." or "..", or holds a stream's colon.
bool SplitAtRoot(const std::wstring& fullPath, std::wstring& root, std::vector<std::wstring>& names) {
  std::wstring plain;
  if (!StripDevicePrefix(fullPath, plain)) return false;
  size_t rest = 0;
  if (plain.size() >= 3 && plain[1] == L':' && plain[2] == L'\\') {
    root = L"\\??\\" + plain.substr(0, 3);
    rest = 3;
  } else if (plain.compare(0, 2, L"\\\\") == 0) {
    const size_t server = plain.find(L'\\', 2);
    const size_t share = server == std::wstring::npos ? server : plain.find(L'\\', server + 1);
    if (server == 2 || share == std::wstring::npos || share == server + 1) return false;
    root = L"\\??\\UNC\\" + plain.substr(2, share - 1);
    rest = share + 1;
  } else {
    return false;
  }
  names.clear();
  while (rest <= plain.size()) {
    const size_t end = std::min(plain.find(L'\\', rest), plain.size());
    names.push_back(plain.substr(rest, end - rest));
    const std::wstring& name = names.back();
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L":/") != std::wstring::npos) return false;
    rest = end + 1;
  }
  return true;
}

std::wstring FinalPath(HANDLE entry) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(entry, &path[0], static_cast<DWORD>(path.size()), 0);
    if (length == 0) return L"";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
  return L"";
}

// The open entry is `name` in `folder` itself: not a link, and not reached
// through one (a system that follows a link although asked not to reports
// the link's target as the entry's path).
bool IsEntryItself(HANDLE entry, HANDLE folder, const std::wstring& name) {
  if (IsReparsePointHandle(entry)) return false;
  std::wstring expected = FinalPath(folder);
  if (expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  return IsSamePath(FinalPath(entry), expected + name);
}

// Opens the entry; an "open if" as an open and, when there is nothing of
// that name, an exclusive create, which also refuses a name that is a link
// to nothing (a system that follows links would create its target).
UniqueFile OpenEntry(HANDLE parent, const std::wstring& name, RelativeOpen how) {
  how.access |= FILE_READ_ATTRIBUTES;  // for the checks of the entry
  if (how.disposition != kNtFileOpenIf) return OpenRelative(parent, name, how);
  for (int attempt = 0; attempt < 2; ++attempt) {
    how.disposition = kNtFileOpen;
    UniqueFile entry = OpenRelative(parent, name, how);
    if (entry || GetLastError() != ERROR_FILE_NOT_FOUND) return entry;
    how.disposition = kNtFileCreate;
    entry = OpenRelative(parent, name, how);
    // Made by someone else in between: opened as theirs on the second turn.
    if (entry || (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)) return entry;
  }
  return UniqueFile();
}

}  // namespace

UniqueFile OpenWithoutLinks(const std::wstring& fullPath, const RelativeOpen& how) {
  std::wstring root;
  std::vector<std::wstring> names;
  if (!SplitAtRoot(fullPath, root, names)) {
    SetLastError(ERROR_INVALID_NAME);
    return UniqueFile();
  }
  RelativeOpen folder;
  folder.access = SYNCHRONIZE | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
  folder.options = kNtDirectoryFile;
  UniqueFile parent = OpenRelative(nullptr, root, folder);
  for (size_t i = 0; parent && i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    UniqueFile entry = OpenEntry(parent.get(), names[i], last ? how : folder);
    if (!entry) return entry;
    if (!IsEntryItself(entry.get(), parent.get(), names[i])) {
      SetLastError(ERROR_CANT_ACCESS_FILE);
      return UniqueFile();
    }
    parent = std::move(entry);
  }
  return parent;
}
