#pragma once
// The steps after a successful extraction: shortcuts, the uninstaller copy,
// access rights on the shared data folder, the registration, the report and
// the package's commands. Nothing here fails the installation.

#include <cstdint>
#include <string>

#include "setup/engine_host.h"
#include "setup/install_worker.h"
#include "setup/uninstaller_config.h"

void RunPostInstallSteps(IEngineHost& host, const InstallJob& job, const std::string& installerImage,
                         uint32_t payloadOffset, const InstallManifest& manifest, InstallOutcome& outcome);

// Registry keys and texts of the registration.
extern const wchar_t kUninstallKey[];       // HKLM ...\Uninstall\ZanticGC
extern const wchar_t kProductKey[];         // HKCU SOFTWARE\Orvell\ZanticGC
extern const wchar_t kProductDisplayName[]; // "Zantic 游戏模拟器"

// `Publisher` by theme.
const wchar_t* PublisherForTheme(const std::wstring& theme);
// The all-users Start-menu folder of the product.
std::wstring StartMenuFolder();
// The data folder that all users share: the user's application data when
// "Orvell\ZanticGameCenter" exists there, else the common application data.
std::wstring SharedDataFolder();
