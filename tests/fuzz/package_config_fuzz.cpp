// The package configuration reader, and the uninstaller configuration that
// an installation builds from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/package/package_config.h"
#include "setup/package/uninstaller_config.h"
#include "sys/json/json_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json::Value config;
  if (!ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), config)) return 0;
  const PackageSettings settings = ReadPackageSettings(config);
  FUZZ_CHECK(!settings.theme.empty());
  ConfigLastRun(config);
  for (const char* list : {"desktop", "taskbar"}) ConfigShortcuts(config, list);
  std::vector<std::wstring> commands;
  for (const char* key : {"instoptions", "instrun", "uninstrun"}) ConfigCommands(config, key, commands);

  // What the installation writes must read back as the same object.
  InstallManifest manifest;
  manifest.AddFolder(L"C:\\P");
  manifest.AddFile(L"C:\\P\\a.exe");
  const Json::Value written = BuildUninstallerConfig(manifest, config, L"C:\\P", settings.channel);
  Json::Value reread;
  FUZZ_CHECK(ParseUninstallerConfigText(WriteCompactJson(written), reread));
  FUZZ_CHECK(reread == written);
  FUZZ_CHECK(ConfigInstallFolder(reread) == L"C:\\P");
  return 0;
}
