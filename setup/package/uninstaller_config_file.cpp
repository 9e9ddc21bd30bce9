/*
 * Chains the payload reader and the JSON object parser.
 */
#include "setup/package/package_reader.h"
#include "setup/package/uninstaller_config.h"

bool ReadUninstallerConfig(const std::wstring& path, Json::Value& config) {
  std::string text;
  // Either step failing leaves `config` unchanged.
  return ReadPackageConfigText(path, text) && ParseUninstallerConfigText(text, config);
}
