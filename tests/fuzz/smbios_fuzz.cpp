// The SMBIOS walk: the firmware's raw block, the structure table and the
// entry point scan of the BIOS area.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/smbios.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::uint8_t* table = nullptr;
  std::size_t length = 0;
  if (FindTableInRawSmbiosData(data, size, table, length)) {
    FUZZ_CHECK(table >= data && table + length <= data + size);
    const std::size_t count = CountSmbiosStructures(table, length);
    const std::string uuid = FindSmbiosUuidText(table, length, count);
    FUZZ_CHECK(uuid.empty() || uuid.size() == 35);
  }
  FindSmbiosUuidText(data, size, size);
  SmbiosTableLocation location;
  FindSmbiosEntryPoint(data, size, location);
  return 0;
}
