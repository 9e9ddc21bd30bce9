// The payload reader and the archive locator over any file image, and the
// PE facts that packing and signing read from the stub.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/package/package_config.h"
#include "setup/package/payload_format.h"
#include "setup/package/pe_image.h"
#include "sys/json/json_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view image(reinterpret_cast<const char*>(data), size);
  const uint32_t p = payload::ReadPayloadOffset(image);

  // The package reader: P, N and the configuration text, then its settings.
  if (auto config = payload::LocateConfig(image)) {
    FUZZ_CHECK(config->data() >= image.data() && config->data() + config->size() <= image.data() + image.size());
    Json::Value parsed;
    if (ParseJson(*config, parsed)) {
      PackageSettings settings = ReadPackageSettings(parsed);
      FUZZ_CHECK(!settings.theme.empty());
    }
    // The uninstaller copy keeps the stub and carries the text it was given
    // (for a P behind the slot: a P inside the headers is no program's).
    const auto slot = payload::SlotOffset(image, image.size());
    if (slot && *slot + 4 <= p && p >= payload::kDosHeaderSize) {
      std::string copy = payload::BuildUninstallerImage(image, p, "{\"mode\":0}\n");
      FUZZ_CHECK(payload::LocateConfig(copy).value_or("") == "{\"mode\":0}\n");
      FUZZ_CHECK(!pe::FindCertificateTable(copy.substr(0, p)));
    }
  }

  // The archive locator: 0 or one of its codes, and a location inside the image.
  payload::ArchiveLocation where;
  const int code = payload::LocateArchive(image, p, where);
  FUZZ_CHECK(code == 0 || code == 1 || code == 3 || code == 5);
  if (code == 0) {
    FUZZ_CHECK(where.archive.size() == where.archiveSize && where.config.size() == where.configSize);
    FUZZ_CHECK(where.archive.data() + where.archive.size() <= image.data() + image.size());
  }

  pe::FindCertificateTable(image);
  pe::FileVersion(image);
  std::string stripped(image);
  if (pe::DropCertificateTable(stripped)) FUZZ_CHECK(!pe::FindCertificateTable(stripped));
  return 0;
}
