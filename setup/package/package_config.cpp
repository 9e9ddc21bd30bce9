#include "setup/package/package_config.h"

#include "sys/text/utf8_text.h"

namespace {
// Up to the first NUL, as the configuration's texts always were read.
std::wstring WideFromUtf8(const std::string& text) { return Utf8ToUtf16(text.c_str()); }

// JsonCpp calls null convertible to a number, so it is ruled out first; otherwise "mode": null
// would read as 0, the uninstaller. A boolean or a real in range passes.
bool IsIntegerValue(const Json::Value& v) { return !v.isNull() && v.isConvertibleTo(Json::intValue); }

std::wstring MemberText(const Json::Value& object, const char* key) {
  const Json::Value& v = object[key];
  return v.isString() ? WideFromUtf8(v.asString()) : std::wstring();
}
}  // namespace

PackageSettings ReadPackageSettings(const Json::Value& config) {
  PackageSettings s;
  if (config.isObject()) {
    if (IsIntegerValue(config["mode"])) {
      s.mode = config["mode"].asInt() == 0 ? PackageMode::kUninstaller : PackageMode::kInstaller;
      s.hasMode = true;
    }
    if (IsIntegerValue(config["channel"])) s.channel = config["channel"].asInt();
    s.theme = MemberText(config, "theme");
    const Json::Value& quiet = config["quiet"];
    if (!quiet.isNull() && quiet.isConvertibleTo(Json::booleanValue)) s.quiet = quiet.asBool();
  }
  if (s.theme.empty()) s.theme = kDefaultTheme;
  return s;
}

std::wstring ConfigLastRun(const Json::Value& config) {
  return config.isObject() ? MemberText(config, "lastrun") : std::wstring();
}

std::vector<ShortcutEntry> ConfigShortcuts(const Json::Value& config, const char* list) {
  std::vector<ShortcutEntry> entries;
  if (!config.isObject() || !config["shortcut"].isObject()) return entries;
  const Json::Value& items = config["shortcut"][list];
  if (!items.isArray()) return entries;
  for (const Json::Value& item : items) {
    if (!item.isObject() || !item["name"].isString()) continue;
    ShortcutEntry entry{MemberText(item, "file"), MemberText(item, "name")};
    // The name becomes a file name in a shortcut folder; one that names a
    // path would create or delete a shortcut somewhere else.
    if (entry.name.find_first_of(L"\\/:") != std::wstring::npos) continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool ConfigCommands(const Json::Value& config, const char* key, std::vector<std::wstring>& commands) {
  // Cleared before the tests, so that false comes with an empty list; an empty array gives an
  // empty list too, but returns true.
  commands.clear();
  if (!config.isObject() || !config[key].isArray()) return false;
  for (const Json::Value& item : config[key])
    if (item.isString()) commands.push_back(WideFromUtf8(item.asString()));
  return true;
}

PackageConfig ReadPackageConfig(const Json::Value& config) {
  PackageConfig package;
  package.settings = ReadPackageSettings(config);
  package.lastRun = ConfigLastRun(config);
  package.desktop = ConfigShortcuts(config, "desktop");
  package.taskbar = ConfigShortcuts(config, "taskbar");
  ConfigCommands(config, "instoptions", package.instOptions);
  ConfigCommands(config, "instrun", package.instRun);
  if (config.isObject()) {
    if (const Json::Value* v = config.find("instrun", "instrun" + 7)) package.instrun = *v;
    if (const Json::Value* v = config.find("shortcut", "shortcut" + 8)) package.shortcut = *v;
    // find returns a null pointer only for an absent key, so "uninstrun": null still sets
    // hasUninstrun.
    if (const Json::Value* v = config.find("uninstrun", "uninstrun" + 9)) {
      package.hasUninstrun = true;
      package.uninstrun = *v;
    }
  }
  return package;
}
