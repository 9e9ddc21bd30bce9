#include "setup/engine/removal_scope.h"

#include <windows.h>

#include "setup/package/install_paths.h"
#include "sys/files/path_roots.h"

std::wstring NormalisedFullPath(const std::wstring& path) {
  std::wstring plain;
  if (path.empty() || !StripDevicePrefix(WithBackslashes(path), plain)) return {};
  const DWORD size = GetFullPathNameW(plain.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(plain.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return full;
}

RemovalScope::RemovalScope(const std::wstring& installFolder) {
  std::wstring full = NormalisedFullPath(installFolder);
  if (!full.empty() && !IsDriveOrShareRoot(full)) folder_ = std::move(full);
}

bool RemovalScope::Allows(const std::wstring& path, bool mayBeTheFolder) const {
  if (folder_.empty()) return false;
  const std::wstring full = NormalisedFullPath(path);
  if (full.size() == folder_.size()) return mayBeTheFolder && IsSamePath(full, folder_);
  if (full.size() < folder_.size() + 2 || full[folder_.size()] != L'\\' ||
      !IsSamePath(full.substr(0, folder_.size()), folder_)) {
    return false;
  }
  // Every folder below the installation folder on the way, and a listed
  // folder itself; a file that is a link is deleted as the link alone.
  const bool isFolder = (GetFileAttributesW(full.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
  for (size_t at = folder_.size() + 1; at <= full.size(); ++at) {
    if (at != full.size() && full[at] != L'\\') continue;
    if (at == full.size() && !isFolder) break;
    const DWORD attributes = GetFileAttributesW(full.substr(0, at).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  }
  return true;
}

std::vector<std::wstring> RemovalScope::FoldersAbove(const std::vector<std::wstring>& listed) const {
  std::vector<std::wstring> above;
  if (folder_.empty()) return above;
  for (const std::wstring& path : listed) {
    const std::wstring full = NormalisedFullPath(path);
    if (full.empty() || IsDriveOrShareRoot(full) || !IsPathBelow(folder_, full)) continue;
    bool known = false;
    for (const std::wstring& kept : above) known = known || IsSamePath(kept, full);
    if (!known) above.push_back(full);
  }
  SortDeepestFirst(above);
  return above;
}

bool HeldFolders::AllowsFile(const std::wstring& path) {
  const std::wstring& root = scope_.Folder();
  if (root.empty()) return false;
  const std::wstring full = NormalisedFullPath(path);
  if (!IsPathBelow(full, root)) return false;
  // Outermost first: a folder is held before the ones inside it are opened.
  for (size_t at = full.find(L'\\', root.size() + 1); at != std::wstring::npos; at = full.find(L'\\', at + 1)) {
    if (!Hold(full.substr(0, at))) return false;
  }
  return true;
}

bool HeldFolders::Hold(const std::wstring& folder) {
  const auto found = checked_.find(folder);
  if (found != checked_.end()) return found->second;
  // Read access, so that the missing delete sharing binds others.
  UniqueFile handle(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }
  // Asked of the open folder and of its path: once it is held, the path
  // keeps naming it.
  BY_HANDLE_FILE_INFORMATION information;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  const bool allowed = GetFileInformationByHandle(handle.get(), &information) &&
                       !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                       attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  checked_.emplace(folder, allowed);
  if (allowed) held_.push_back(std::move(handle));
  return allowed;
}

void HeldFolders::Release() {
  held_.clear();
  checked_.clear();
}
