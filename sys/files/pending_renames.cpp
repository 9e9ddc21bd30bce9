#include "sys/files/pending_renames.h"

#include <windows.h>

#include <cwchar>

#include "sys/base/unique_handle.h"
#include "sys/files/path_compare.h"

namespace {

const wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingValue[] = L"PendingFileRenameOperations";
const wchar_t kNtPrefix[] = L"\\??\\";

bool IsInside(const std::wstring& recorded, const std::wstring& folder) {
  std::wstring path = recorded;
  if (path.compare(0, 4, kNtPrefix) == 0) path.erase(0, 4);
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return IsSamePath(path, folder) || IsPathBelow(path, folder);
}

}  // namespace

std::vector<PendingRename> ParsePendingRenames(const wchar_t* text, size_t count) {
  std::vector<std::wstring> strings;
  for (size_t at = 0; at < count;) {
    const size_t length = wcsnlen(text + at, count - at);
    strings.emplace_back(text + at, length);
    at += length + 1;
  }
  std::vector<PendingRename> renames;
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    // The list's final terminator reads as an empty source.
    if (strings[i].empty()) break;
    renames.push_back({strings[i], strings[i + 1]});
  }
  return renames;
}

std::wstring FormatPendingRenames(const std::vector<PendingRename>& renames) {
  std::wstring text;
  for (const PendingRename& rename : renames) {
    text += rename.from;
    text += L'\0';
    text += rename.to;
    text += L'\0';
  }
  text += L'\0';
  return text;
}

bool ForgetPendingRemovalsInside(const std::wstring& folder) {
  std::wstring base = folder;
  while (!base.empty() && base.back() == L'\\') base.pop_back();
  if (base.empty()) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return false;
  UniqueHkey owner(key);
  DWORD type = 0, bytes = 0;
  LONG status = RegQueryValueExW(key, kPendingValue, nullptr, &type, nullptr, &bytes);
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS || type != REG_MULTI_SZ) return false;
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  status = RegQueryValueExW(key, kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &bytes);
  if (status != ERROR_SUCCESS) return false;
  const std::vector<PendingRename> renames = ParsePendingRenames(text.data(), bytes / sizeof(wchar_t));
  std::vector<PendingRename> kept;
  for (const PendingRename& rename : renames) {
    if (!(rename.to.empty() && IsInside(rename.from, base))) kept.push_back(rename);
  }
  if (kept.size() == renames.size()) return true;
  if (kept.empty()) return RegDeleteValueW(key, kPendingValue) == ERROR_SUCCESS;
  const std::wstring value = FormatPendingRenames(kept);
  return RegSetValueExW(key, kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(value.data()),
                        static_cast<DWORD>(value.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}
