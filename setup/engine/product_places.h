#pragma once
// The product's facts that the install, the uninstall and the taking back
// of a run share: its name as the shell shows it, the publisher by theme,
// the uninstaller's file, the Start-menu folder its links go into and the
// data folder its users share.

#include <string>

// Texts of the registration (its keys: registration_snapshot.h).
extern const wchar_t kProductDisplayName[];  // "Zantic 游戏模拟器"

// `Publisher` by theme.
const wchar_t* PublisherForTheme(const std::wstring& theme);

// The uninstaller an installation holds: "unins000.exe" in its folder.
extern const wchar_t kUninstallerFileName[];
std::wstring UninstallerPathIn(const std::wstring& installFolder);

// The all-users Start-menu folder of the product.
std::wstring StartMenuFolder();

// The application data folder of the user (`allUsers` false) or of all
// users, made when it is missing; empty when the system has none.
std::wstring ApplicationDataFolder(bool allUsers);

// The data folder that all users share: the user's application data when
// "Orvell\ZanticGameCenter" exists there, else the common application data.
extern const wchar_t kSharedDataSubfolder[];  // "Orvell\ZanticGameCenter"
struct DataFolder {
  std::wstring base;      // the application-data folder
  std::wstring relative;  // kSharedDataSubfolder
};
DataFolder SharedDataFolderParts();
std::wstring SharedDataFolder();
