#include <windows.h>

#include "sys/base/unique_handle.h"
#include "sys/text/utf8_text.h"
#include "tools/corvane-pack/folder_tree.h"

namespace {
bool Collect(const std::wstring& path, const std::string& prefix, std::vector<FolderItem>& out, std::wstring& error) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &data));
  if (!find) {
    error = L"cannot list the folder " + path;
    return false;
  }
  // FindFirstFileW has already filled `data` with the first entry, so the body must run before
  // FindNextFileW replaces it.
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring child = path + L"\\" + name;
    const std::string relative = prefix + Utf16ToUtf8(name);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The folder goes in before its content, so an empty folder is listed too; "b" below prefix
      // "a/" becomes "a/b/".
      out.push_back({relative + "/", child});
      if (!Collect(child, relative + "/", out, error)) return false;
    } else {
      out.push_back({relative, child});
    }
  } while (FindNextFileW(find.get(), &data));
  return true;
}
}  // namespace

bool ListFolderTree(const std::wstring& folder, std::vector<FolderItem>& items, std::wstring& error) {
  items.clear();
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = L"not a folder: " + folder;
    return false;
  }
  return Collect(folder, "", items, error);
}
