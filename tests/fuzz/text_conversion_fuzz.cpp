// UTF-8 <-> UTF-16 without Win32.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sys/text/utf8_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::wstring strict;
  const bool wellFormed = Utf8ToUtf16Strict(bytes, strict);
  const std::wstring lenient = Utf8ToUtf16(bytes);
  if (wellFormed) {
    FUZZ_CHECK(lenient == strict);
    FUZZ_CHECK(Utf16ToUtf8(strict) == bytes);
  }
  // The lenient result is always well-formed and survives a round trip.
  const std::string back = Utf16ToUtf8(lenient);
  std::wstring again;
  FUZZ_CHECK(Utf8ToUtf16Strict(back, again) && again == lenient);

  // The same bytes read as UTF-16 units: unpaired surrogates become U+FFFD.
  std::wstring units;
  for (size_t i = 0; i + 1 < size; i += 2) units += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  const std::string encoded = Utf16ToUtf8(units);
  FUZZ_CHECK(Utf8ToUtf16Strict(encoded, again) && again.size() == units.size());
  return 0;
}
