#pragma once
// The removal of the game emulator that the product installs, when the user
// asks for it: its own uninstaller runs, told whether to keep its data, and
// with "also delete data" the shared data folder and the user's download
// folders go as well.

#include <string>

#include "setup/engine/engine_host.h"

// The registry keys of the emulator that the product installs.
extern const wchar_t kEmulatorUninstallKey[];

// The folder of the emulator's registered uninstaller (quoted or not);
// empty when the emulator is not registered or its folder is a root.
std::wstring RegisteredEmulatorFolder();

// Runs the emulator's registered uninstaller ("/udeletedata" when the host
// chose to delete the game data, which goes first, "/ureservedata"
// otherwise); the download folders below `downloadFolder` go with the
// desktop user's rights.
void RemoveEmulator(IEngineHost& host, const std::wstring& downloadFolder);
