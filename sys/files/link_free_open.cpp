#include "sys/files/link_free_open.h"

#include <algorithm>

#include "sys/files/path_compare.h"
#include "sys/files/path_roots.h"

namespace {

// Where the names below the root begin in a path without a device prefix:
// after "C:\" or after "\\server\share\"; 0 for any other form. `root`
// receives the native name of the root ("\??\C:\", "\??\UNC\server\share\").
size_t NamesStart(const std::wstring& plain, std::wstring& root) {
  if (plain.size() >= 3 && plain[1] == L':' && plain[2] == L'\\') {
    root = L"\\??\\" + plain.substr(0, 3);
    return 3;
  }
  if (plain.compare(0, 2, L"\\\\") != 0) return 0;
  const size_t server = plain.find(L'\\', 2);
  const size_t share = server == std::wstring::npos ? server : plain.find(L'\\', server + 1);
  if (server == 2 || share == std::wstring::npos || share == server + 1) return 0;
  root = L"\\??\\UNC\\" + plain.substr(2, share - 1);
  return share + 1;
}

// A name of one entry: not empty, "." or "..", and without a stream.
bool IsEntryName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L":/") == std::wstring::npos;
}

bool FinalPath(HANDLE entry, wchar_t (&path)[1024]) {
  const DWORD length = GetFinalPathNameByHandleW(entry, path, 1024, 0);
  return length > 0 && length < 1024;
}

// The open entry is `name` in `folder` itself: not a link, and not reached
// through one (a system that follows a link although asked not to reports
// the link's target as the entry's path).
bool IsEntryItself(HANDLE entry, HANDLE folder, const std::wstring& name) {
  wchar_t folderPath[1024], entryPath[1024];
  if (IsReparsePointHandle(entry) || !FinalPath(folder, folderPath) || !FinalPath(entry, entryPath)) return false;
  std::wstring expected = folderPath;
  if (expected.back() != L'\\') expected += L'\\';
  return IsSamePath(entryPath, expected + name);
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
  std::wstring plain, root;
  size_t start = StripDevicePrefix(fullPath, plain) ? NamesStart(plain, root) : 0;
  RelativeOpen folder;
  folder.access = SYNCHRONIZE | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
  folder.options = kNtDirectoryFile;
  UniqueFile parent;
  if (start != 0) parent = OpenRelative(nullptr, root, folder);
  while (parent) {
    const size_t end = std::min(plain.find(L'\\', start), plain.size());
    const std::wstring name = plain.substr(start, end - start);
    if (!IsEntryName(name)) {
      SetLastError(ERROR_INVALID_NAME);
      return UniqueFile();
    }
    const bool last = end == plain.size();
    UniqueFile entry = OpenEntry(parent.get(), name, last ? how : folder);
    if (!entry) return entry;
    if (!IsEntryItself(entry.get(), parent.get(), name)) {
      SetLastError(ERROR_CANT_ACCESS_FILE);
      return UniqueFile();
    }
    if (last) return entry;
    parent = std::move(entry);
    start = end + 1;
  }
  if (start == 0) SetLastError(ERROR_INVALID_NAME);
  return UniqueFile();
}
