// The uninstaller configuration reader: the JSON object and its encoded paths.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/package/uninstaller_config.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The input as one encoded path: what decodes must encode back the same way.
  const std::wstring path = DecodePath(text);
  if (!path.empty()) FUZZ_CHECK(EncodePath(path) == text);

  Json::Value config;
  if (!ParseUninstallerConfigText(text, config)) return 0;
  FUZZ_CHECK(config.isObject());
  ConfigInstallFolder(config);
  for (const char* key : {"files", "folders"})
    for (const std::wstring& p : ConfigPathList(config, key)) FUZZ_CHECK(p.find(L'/') == std::wstring::npos);
  return 0;
}
