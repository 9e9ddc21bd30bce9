#pragma once
// The keys of the package configuration and their defaults.

#include <json/value.h>

#include <string>
#include <vector>

constexpr int kDefaultChannel = 30001;
constexpr wchar_t kDefaultTheme[] = L"default";

// What a package is: "mode" 0 is an uninstaller, any other an installer.
enum class PackageMode { kUninstaller, kInstaller };

// What the start-up reads from a configuration.
struct PackageSettings {
  PackageMode mode = PackageMode::kInstaller;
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

// The package configuration read once: the install worker and every
// post-install step use this record instead of the JSON value.
struct PackageConfig {
  PackageSettings settings;
  std::wstring lastRun;                   // "lastrun", empty when absent
  std::vector<ShortcutEntry> desktop;     // "shortcut"."desktop" (desktop and Start menu)
  std::vector<ShortcutEntry> taskbar;     // "shortcut"."taskbar" (Quick Launch and pins)
  std::vector<std::wstring> instOptions;  // "instoptions", run during the steps
  std::vector<std::wstring> instRun;      // "instrun", run after the installation
  Json::Value instrun;                    // "instrun" as given (null when absent), for the finish page
  Json::Value shortcut;                   // "shortcut" as given (null when absent), copied whole
  bool hasUninstrun = false;              // "uninstrun" present: copied as given
  Json::Value uninstrun;
};

// Reads every key above with the rules of the functions above; a value that
// is not an object reads as an empty configuration.
PackageConfig ReadPackageConfig(const Json::Value& config);
