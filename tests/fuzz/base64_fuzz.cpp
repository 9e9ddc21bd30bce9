// Base64: only canonical text decodes, and everything encoded decodes back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sys/text/base64.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string bytes;
  if (DecodeBase64(input, bytes)) FUZZ_CHECK(EncodeBase64(bytes) == input);
  const std::string text = EncodeBase64(input);
  FUZZ_CHECK(DecodeBase64(text, bytes) && bytes == input);
  return 0;
}
