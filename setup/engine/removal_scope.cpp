#include "setup/engine/removal_scope.h"

#include <windows.h>

#include "setup/package/install_paths.h"
#include "sys/path_roots.h"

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
