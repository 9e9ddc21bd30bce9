// The signature self-check over any file: the DER reader of the signature
// and the ranges its digest covers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/package/authenticode.h"
#include "setup/package/pe_image.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t sizes[] = {20, 32, 48, 64};
  if (const auto found = authenticode::ReadSignedDigest(bytes))
    FUZZ_CHECK(found->digest.size() == sizes[static_cast<int>(found->algorithm)]);
  const auto check = authenticode::PlanSignatureCheck(bytes);
  if (check.state == authenticode::Signature::kCheck) {
    // The digest covers the file before the table, less 12 bytes, in order.
    const auto table = pe::FindCertificateTable(bytes);
    FUZZ_CHECK(table && table->offset + table->size == size);
    uint64_t at = 0, covered = 0;
    for (const pe::ByteRange& range : check.ranges) {
      FUZZ_CHECK(range.offset >= at && range.offset + range.size <= table->offset);
      at = range.offset + range.size;
      covered += range.size;
    }
    FUZZ_CHECK(covered + 12 == table->offset);
    FUZZ_CHECK(check.expected.digest.size() == sizes[static_cast<int>(check.expected.algorithm)]);
  } else if (check.state == authenticode::Signature::kNone) {
    FUZZ_CHECK(!pe::FindCertificateTable(bytes));
  }
  return 0;
}
