#pragma once
// The keys of the package configuration and their defaults.

#include <json/value.h>

#include <string>
#include <vector>

constexpr int kDefaultChannel = 30001;
constexpr wchar_t kDefaultTheme[] = L"default";

// What the start-up reads from a configuration.
struct PackageSettings {
  int mode = 1;             // 0 = uninstaller, anything else = installer
  int channel = kDefaultChannel;
  std::wstring theme;       // "default" when absent or empty
  bool quiet = false;
  bool hasMode = false;     // a configuration without "mode" is unreadable
};

// Reads "mode", "channel", "theme" and "quiet" where present (values of the
// wrong type count as absent) and applies the defaults.
PackageSettings ReadPackageSettings(const Json::Value& config);

struct ShortcutEntry {
  std::wstring file;  // relative to the installation folder, '/' allowed; may be empty
  std::wstring name;  // display name and .lnk file name
};

// "lastrun", empty when absent.
std::wstring ConfigLastRun(const Json::Value& config);
// "shortcut"."desktop" or "shortcut"."taskbar"; elements that are not
// objects with a string "name", or whose name holds "\\", "/" or ":", are
// skipped. A missing "file" reads as empty: the Start menu and the removal
// need only the name.
std::vector<ShortcutEntry> ConfigShortcuts(const Json::Value& config, const char* list);
// "instoptions", "instrun" or "uninstrun": used only when the value is an
// array; the non-string elements are skipped.
bool ConfigCommands(const Json::Value& config, const char* key, std::vector<std::wstring>& commands);
