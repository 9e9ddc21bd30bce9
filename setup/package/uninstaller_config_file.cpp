#include "setup/package_reader.h"
#include "setup/uninstaller_config.h"

bool ReadUninstallerConfig(const std::wstring& path, Json::Value& config) {
  std::string text;
  return ReadPackageConfigText(path, text) && ParseUninstallerConfigText(text, config);
}
