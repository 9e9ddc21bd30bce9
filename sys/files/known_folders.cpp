#include "sys/files/known_folders.h"

#include <windows.h>
#include <shlobj.h>

namespace {

constexpr DWORD kPathBufferLength = 520;

std::wstring SpecialFolder(int csidl) {
  wchar_t path[kPathBufferLength] = {};  // SHGetSpecialFolderPathW needs at least MAX_PATH
  if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return {};
  return path;
}

}  // namespace

std::wstring GetTempFolder() {
  wchar_t path[kPathBufferLength];
  DWORD length = GetTempPathW(kPathBufferLength, path);
  if (length == 0 || length >= kPathBufferLength) return {};
  return std::wstring(path, length);
}

std::wstring GetModulePath() {
  wchar_t path[kPathBufferLength];
  DWORD length = GetModuleFileNameW(nullptr, path, kPathBufferLength);
  // A full buffer means the path was cut short.
  if (length == 0 || length >= kPathBufferLength) return {};
  return std::wstring(path, length);
}

std::wstring GetAppDataFolder() { return SpecialFolder(CSIDL_APPDATA); }

std::wstring GetProgramFilesFolder() { return SpecialFolder(CSIDL_PROGRAM_FILES); }

std::wstring GetDesktopFolder(bool allUsers) {
  return SpecialFolder(allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY);
}

std::wstring GetCommonProgramsFolder() { return SpecialFolder(CSIDL_COMMON_PROGRAMS); }

std::wstring GetQuickLaunchFolder() {
  return JoinToFolder(GetAppDataFolder(), L"Microsoft\\Internet Explorer\\Quick Launch");
}

std::wstring JoinToFolder(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return {};
  return folder + L"\\" + name;
}
