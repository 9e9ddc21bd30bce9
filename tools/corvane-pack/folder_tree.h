#pragma once
// Listing a product folder for zipping, on Windows or on the build machine.

#include <string>
#include <vector>

struct FolderItem {
  std::string name;   // UTF-8, relative, "/" separators; folders end in "/"
  std::wstring path;  // full path to read the file from
};

// Every file and folder below `folder`, in no particular order. False with a
// message when the folder or one of its subfolders cannot be listed.
bool ListFolderTree(const std::wstring& folder, std::vector<FolderItem>& items, std::wstring& error);
