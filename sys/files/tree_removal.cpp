#include "sys/files/tree_removal.h"

#include <windows.h>

#include <vector>

#include "sys/base/unique_handle.h"
#include "sys/files/file_state.h"
#include "sys/files/link_free_open.h"
#include "sys/files/relative_open.h"
#include "sys/security/folder_security.h"

namespace {

constexpr ACCESS_MASK kEntryAccess = kTreeRemovalAccess;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the entry `name` of the folder `parent`, the entry itself even when
// it is a link.
UniqueFile OpenEntry(HANDLE parent, const std::wstring& name) {
  RelativeOpen how;
  how.access = kEntryAccess;
  how.share = kShareAll;
  how.options = kNtOpenForBackup;
  return OpenRelative(parent, name, how);
}

// Marks the open entry for deletion; it goes when its last handle closes. A
// read-only entry is made writable first, as the deletion requires.
bool MarkDeleted(HANDLE entry, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) basic.FileAttributes &= ~FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic);
  }
  return MarkForDeletion(entry);
}

bool DeleteEntry(HANDLE entry, DWORD listedAttributes);

struct Listed {
  std::wstring name;
  DWORD attributes;
};

// What the open folder holds, without "." and ".."; false when it cannot be
// listed.
bool ListEntries(HANDLE folder, std::vector<Listed>& entries) {
  std::vector<BYTE> buffer(64 * 1024);
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder, kind, buffer.data(), static_cast<DWORD>(buffer.size())))
      return GetLastError() == ERROR_NO_MORE_FILES;
    for (BYTE* at = buffer.data();;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") entries.push_back({name, info->FileAttributes});
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
}

// Deletes what the open folder holds; true when all of it went.
bool DeleteChildren(HANDLE folder) {
  // Listed in full before anything is deleted: deleting while listing can
  // make a listing skip entries.
  std::vector<Listed> entries;
  if (!ListEntries(folder, entries)) return false;
  bool all = true;
  for (const Listed& listed : entries) {
    UniqueFile entry = OpenEntry(folder, listed.name);
    all = (entry && DeleteEntry(entry.get(), listed.attributes)) && all;
  }
  return all;
}

bool DeleteEntry(HANDLE entry, DWORD listedAttributes) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(entry, &info)) return false;
  // A link as the listing or the open entry shows it (some systems follow a
  // link on opening even when asked not to; the listing still tells).
  const bool link = ((info.dwFileAttributes | listedAttributes) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool realFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link;
  bool emptied = !realFolder || DeleteChildren(entry);
  return emptied && MarkDeleted(entry, info.dwFileAttributes);
}

}  // namespace

bool DeleteTreeWithoutFollowingLinks(const std::wstring& folder) {
  UniqueFile handle(CreateFileW(folder.c_str(), kEntryAccess, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if (!DeleteEntry(handle.get(), GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  handle.reset();
  return GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool DeleteOpenTreeWithoutFollowingLinks(HANDLE folder) { return DeleteEntry(folder, 0); }

EmptyFolderRemoval RemoveFolderIfEmpty(const std::wstring& fullPath) {
  RelativeOpen how;
  how.access = DELETE | READ_CONTROL | FILE_LIST_DIRECTORY | SYNCHRONIZE;
  how.options = kNtDirectoryFile | kNtOpenForBackup;
  UniqueFile folder = OpenWithoutLinks(fullPath, how);
  if (!folder) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EmptyFolderRemoval::kMissing
                                                                           : EmptyFolderRemoval::kRefused;
  }
  if (!HasTrustedOwner(folder.get())) return EmptyFolderRemoval::kRefused;
  std::vector<Listed> entries;
  if (!ListEntries(folder.get(), entries)) return EmptyFolderRemoval::kRefused;
  if (!entries.empty()) return EmptyFolderRemoval::kNotEmpty;
  if (!MarkForDeletion(folder.get()))
    return GetLastError() == ERROR_DIR_NOT_EMPTY ? EmptyFolderRemoval::kNotEmpty : EmptyFolderRemoval::kRefused;
  return EmptyFolderRemoval::kRemoved;
}
