/*
 * Serves resource bytes by name from two sources: package entries held in memory and loose files
 * read from disk on each request. Init chooses the source and sets the folder, and has to run
 * before GetFile can find anything. GetFile tries the folder first when it is the source or may
 * override the package, then looks in the entries. All callers share the one loader that
 * GetSingleton returns.
 */
#include "product/vistrel/file_loader.h"

#include <windows.h>

#include <memory>

#include "product/trace/call_trace.h"
#include "product/vistrel/resource_package.h"

namespace {

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Closes the handle on every return below. It takes over after the check above because
  // INVALID_HANDLE_VALUE is not null and would be closed too.
  std::unique_ptr<void, decltype(&CloseHandle)> owner(file, &CloseHandle);
  LARGE_INTEGER size{};
  // The limit keeps the size within the DWORD count that ReadFile takes.
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) return false;
  bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  // An empty file succeeds without a read; a read that returns fewer bytes than the size fails.
  return bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                           got == bytes.size());
}

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
  return out;
}

std::wstring FolderOf(const std::wstring& path) {
  size_t separator = path.find_last_of(L"\\/");
  // "data/res.data" gives "data"; a bare "res.data" gives ".", the current folder.
  return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator);
}

}  // namespace

CXFileLoader* CXFileLoader::GetSingleton() {
  product_trace::Trace(L"CXFileLoader::GetSingleton");
  static CXFileLoader loader;
  return &loader;
}

int CXFileLoader::Init(const std::wstring& path, int fromPackage, int looseOverride) {
  // Entries of an earlier Init must not outlive it, whichever source is chosen now.
  entries_.clear();
  fromPackage_ = fromPackage != 0;
  looseOverride_ = looseOverride != 0;
  int result = 0;
  if (fromPackage_) {
    // Set before the package is read: with looseOverride, loose files are served even when the
    // package fails to load.
    folder_ = FolderOf(path);
    std::string bytes;
    if (ReadWholeFile(path, bytes) && ParseResourcePackage(bytes, entries_)) result = 1;
  } else {
    folder_ = path;
    DWORD attributes = GetFileAttributesW(path.c_str());
    result = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  }
  product_trace::Trace(L"CXFileLoader::Init", {path, product_trace::Number(fromPackage),
                                               product_trace::Number(looseOverride), product_trace::Number(result)});
  return result;
}

bool CXFileLoader::GetFile(const std::string& name, std::string& bytes) const {
  bool looseFirst = !fromPackage_ || looseOverride_;
  if (looseFirst && ReadLooseFile(name, bytes)) return true;
  // Without a package the map is empty, so a missing loose file ends here as not found.
  auto entry = entries_.find(name);
  if (entry == entries_.end()) return false;
  bytes = entry->second;
  return true;
}

bool CXFileLoader::ReadLooseFile(const std::string& name, std::string& bytes) const {
  // Names are relative: refuse anything that could step out of the folder.
  if (name.empty() || name.find("..") != std::string::npos || name.find(':') != std::string::npos ||
      name[0] == '/' || name[0] == '\\') {
    return false;
  }
  std::wstring relative = Utf8ToWide(name);
  for (wchar_t& c : relative) {
    // "skin/main.png" becomes "skin\main.png" below the folder.
    if (c == L'/') c = L'\\';
  }
  return ReadWholeFile(folder_ + L"\\" + relative, bytes);
}
