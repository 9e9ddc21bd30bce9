// Chunked transfer decoding, with the input cut into pieces of any size as a
// socket may deliver them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/chunked_body.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t cut = input.ConsumeIntegral<uint8_t>();
  const std::string stream = input.ConsumeRemainingBytesAsString();

  size_t at = 0, calls = 0;
  const PieceReader reader = [&](std::string& piece) {
    if (at >= stream.size()) return false;
    ++calls;
    // Piece sizes from 1 to 256, varied by the first byte.
    const size_t length = 1 + (cut + calls * 7) % 256;
    piece = stream.substr(at, length);
    at += piece.size();
    return true;
  };
  // A limit from the input too, so that the cut-off path is exercised.
  const size_t limit = 1 + static_cast<size_t>(cut) * 16;
  std::string body;
  if (DecodeChunkedBody(reader, body, limit)) FUZZ_CHECK(body.size() <= stream.size() && body.size() <= limit);
  unsigned long long chunk = 0;
  ParseChunkSize(stream, chunk);
  return 0;
}
