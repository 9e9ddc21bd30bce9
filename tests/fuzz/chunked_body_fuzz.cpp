// Chunked transfer decoding, with the input cut into pieces of any size as a
// socket may deliver them. Two properties:
// - on any input, the decoder agrees with a plain reading of the grammar
//   over the whole input at once (written here apart from the decoder): the
//   same verdict and the same body;
// - a body that is encoded here (chunks of sizes from the input, hex digits
//   in either case, leading zeros, extensions) decodes to itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "net/chunked_body.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// chunk-size = 1*HEXDIG that fits in 64 bits, then nothing or blanks, ";"
// and an extension without control characters.
bool ReferenceSizeLine(const std::string& line, unsigned long long& size) {
  size_t digits = 0;
  while (digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  if (digits == 0) return false;
  const size_t significant = line.find_first_not_of('0');
  if (significant < digits && digits - significant > 16) return false;
  if (digits < line.size()) {
    size_t semicolon = digits;
    while (semicolon < line.size() && (line[semicolon] == ' ' || line[semicolon] == '\t')) ++semicolon;
    if (semicolon == line.size() || line[semicolon] != ';') return false;
    for (size_t i = semicolon + 1; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
  }
  size = std::stoull(line.substr(0, digits), nullptr, 16);
  return true;
}

// Size lines, data and "\r\n" up to the zero-size chunk; each size checked
// against the limit before its data.
bool ReferenceDecode(const std::string& in, size_t limit, std::string& body) {
  body.clear();
  size_t at = 0;
  for (;;) {
    const size_t end = in.find("\r\n", at);
    if (end == std::string::npos || end - at > kMaxChunkLineBytes) return false;
    unsigned long long size = 0;
    if (!ReferenceSizeLine(in.substr(at, end - at), size)) return false;
    at = end + 2;
    if (size == 0) return true;
    if (size > limit - body.size()) return false;
    if (in.size() - at < size + 2 || in.compare(at + size, 2, "\r\n") != 0) return false;
    body.append(in, at, size);
    at += size + 2;
  }
}

// Hands out `stream` in pieces of 1 to 256 bytes, varied by `cut`.
PieceReader PiecesOf(const std::string& stream, uint8_t cut) {
  auto at = std::make_shared<size_t>(0);
  auto calls = std::make_shared<size_t>(0);
  return [&stream, cut, at, calls](std::string& piece) {
    if (*at >= stream.size()) return false;
    ++*calls;
    piece = stream.substr(*at, 1 + (cut + *calls * 7) % 256);
    *at += piece.size();
    return true;
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t cut = input.ConsumeIntegral<uint8_t>();
  const bool encodeHere = input.ConsumeBool();
  // A limit from the input too, so that the cut-off path is exercised.
  const size_t limit = 1 + static_cast<size_t>(cut) * 16;

  if (!encodeHere) {
    const std::string stream = input.ConsumeRemainingBytesAsString();
    std::string body, expected;
    const bool ok = DecodeChunkedBody(PiecesOf(stream, cut), body, limit);
    FUZZ_CHECK(ok == ReferenceDecode(stream, limit, expected));
    if (ok) FUZZ_CHECK(body == expected && body.size() <= limit);
    const std::string line = stream.substr(0, stream.find("\r\n"));
    unsigned long long chunk = 0, expectedChunk = 0;
    const bool sizeOk = ParseChunkSize(line, chunk);
    FUZZ_CHECK(sizeOk == ReferenceSizeLine(line, expectedChunk));
    if (sizeOk) FUZZ_CHECK(chunk == expectedChunk);
    return 0;
  }

  std::string wire, whole;
  while (input.remaining_bytes() > 0) {
    const std::string chunk = input.ConsumeRandomLengthString(300);
    if (chunk.empty()) continue;
    char size[32];
    std::snprintf(size, sizeof size, input.ConsumeBool() ? "%0*zX" : "%0*zx", input.ConsumeIntegralInRange(0, 4),
                  chunk.size());
    wire += size;
    if (input.ConsumeBool()) wire += " ;name=\"v;al\"";
    wire += "\r\n" + chunk + "\r\n";
    whole += chunk;
  }
  wire += "0\r\n\r\n";
  std::string body;
  const bool ok = DecodeChunkedBody(PiecesOf(wire, cut), body, limit);
  FUZZ_CHECK(ok == (whole.size() <= limit));
  if (ok) FUZZ_CHECK(body == whole);
  return 0;
}
