#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "sys/text/utf8_text.h"
#include "tools/corvane-pack/folder_tree.h"

namespace {
// `prefix` is the relative name of `path`, empty at the top and otherwise ending in "/": file "x"
// below prefix "b/" is listed as "b/x".
bool Collect(const std::string& path, const std::string& prefix, std::vector<FolderItem>& out, std::wstring& error) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), &closedir);
  if (!dir) {
    error = L"cannot list the folder " + Utf8ToUtf16(path);
    return false;
  }
  while (dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::wstring check;
    // Item names are promised as UTF-8, but a POSIX file name can be any bytes, so others are
    // refused rather than altered.
    if (!Utf8ToUtf16Strict(name, check)) {
      error = L"a name below " + Utf8ToUtf16(path) + L" is not UTF-8: " + Utf8ToUtf16(name);
      return false;
    }
    const std::string child = path + "/" + name;
    struct stat info;
    // stat follows symbolic links, so a link is listed as what it points to and a dangling one is
    // an error.
    if (stat(child.c_str(), &info) != 0) {
      error = L"cannot read " + Utf8ToUtf16(child);
      return false;
    }
    if (S_ISDIR(info.st_mode)) {
      out.push_back({prefix + name + "/", Utf8ToUtf16(child)});
      if (!Collect(child, prefix + name + "/", out, error)) return false;
    } else if (S_ISREG(info.st_mode)) {
      out.push_back({prefix + name, Utf8ToUtf16(child)});
    } else {
      error = L"not a file or folder: " + Utf8ToUtf16(child);
      return false;
    }
  }
  return true;
}
}  // namespace

bool ListFolderTree(const std::wstring& folder, std::vector<FolderItem>& items, std::wstring& error) {
  items.clear();
  const std::string path = Utf16ToUtf8(folder);
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = L"not a folder: " + folder;
    return false;
  }
  return Collect(path, "", items, error);
}
