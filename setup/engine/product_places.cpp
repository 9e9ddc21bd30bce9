#include "setup/engine/product_places.h"

#include <windows.h>
#include <shlobj.h>

#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"

const wchar_t kProductDisplayName[] = L"Zantic \x6E38\x620F\x6A21\x62DF\x5668";
const wchar_t kUninstallerFileName[] = L"unins000.exe";
const wchar_t kSharedDataSubfolder[] = L"Orvell\\ZanticGameCenter";

const wchar_t* PublisherForTheme(const std::wstring& theme) {
  if (theme == L"kestrel") return L"\x5317\x4EAC" L"Kestrel" L"\x7F51\x7EDC\x6280\x672F\x6709\x9650\x516C\x53F8";
  if (theme == L"5m5m") return L"\x5317\x4EAC" L"Wendle" L"\x4FE1\x606F\x6280\x672F\x6709\x9650\x516C\x53F8";
  return L"\x6DF1\x5733\x5E02" L"Orvell" L"\x79D1\x6280\x80A1\x4EFD\x6709\x9650\x516C\x53F8";
}

std::wstring UninstallerPathIn(const std::wstring& installFolder) {
  return installFolder + L"\\" + kUninstallerFileName;
}

std::wstring StartMenuFolder() {
  const std::wstring programs = GetCommonProgramsFolder();
  return programs.empty() ? std::wstring() : programs + L"\\Orvell\\" + kProductDisplayName;
}

std::wstring ApplicationDataFolder(bool allUsers) {
  wchar_t path[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, path, allUsers ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA, TRUE) ? path : L"";
}

DataFolder SharedDataFolderParts() {
  const std::wstring user = ApplicationDataFolder(false);
  if (!user.empty() && FileOrFolderExists(user + L"\\" + kSharedDataSubfolder)) return {user, kSharedDataSubfolder};
  const std::wstring common = ApplicationDataFolder(true);
  return common.empty() ? DataFolder() : DataFolder{common, kSharedDataSubfolder};
}

std::wstring SharedDataFolder() {
  const DataFolder data = SharedDataFolderParts();
  return data.base.empty() ? std::wstring() : data.base + L"\\" + data.relative;
}
