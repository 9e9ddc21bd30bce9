// The signature self-check over any file: the DER reader of the signature,
// the digested ranges and the check itself, with a hasher that only counts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/package/authenticode.h"
#include "setup/package/pe_image.h"
#include "tests/setup/package/memory_file.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

class CountingHasher final : public authenticode::Hasher {
 public:
  bool Start(authenticode::DigestAlgorithm) override { return true; }
  bool Add(const char*, uint32_t count) override {
    counted += count;
    return true;
  }
  std::string Finish() override { return std::string(32, '\0'); }
  uint64_t counted = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto found = authenticode::ReadSignedDigest(bytes)) {
    const size_t sizes[] = {20, 32, 48, 64};
    FUZZ_CHECK(found->digest.size() == sizes[static_cast<int>(found->algorithm)]);
  }
  MemoryFile input(bytes);
  CountingHasher hasher;
  const auto result = authenticode::CheckSignature(size, input, hasher);
  if (const auto ranges = pe::FindDigestedRanges(bytes, size)) {
    // The digest covers the file before the table, less 12 bytes.
    FUZZ_CHECK(ranges->table.offset >= 12 && ranges->table.offset + ranges->table.size == size);
    if (result != authenticode::Signature::kNone && hasher.counted != 0)
      FUZZ_CHECK(hasher.counted == ranges->table.offset - 12);
  } else {
    FUZZ_CHECK(result != authenticode::Signature::kIntact);
  }
  return 0;
}
