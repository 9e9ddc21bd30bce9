// The record of a run: whatever text is found beside an installation, a
// record that decodes encodes to text that decodes to the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/engine/run_record.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  RunRecord record;
  if (!DecodeRunRecord(input, record)) return 0;
  const std::string text = EncodeRunRecord(record);
  RunRecord again;
  FUZZ_CHECK(DecodeRunRecord(text, again));
  FUZZ_CHECK(EncodeRunRecord(again) == text);
  return 0;
}
