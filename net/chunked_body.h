#pragma once
// Decoding a body sent with the chunked transfer coding (RFC 7230, 4.1).
// Pure code: the bytes come from a reader function, so any way of splitting
// them into pieces can be tested without a socket.

#include <cstddef>
#include <functional>
#include <string>

// Fills `piece` with the next bytes received; false when none can be read.
using PieceReader = std::function<bool(std::string& piece)>;

// Longest chunk-size line (or junk before the line end that follows chunk
// data) that the decoder waits for; a longer one fails the body.
constexpr std::size_t kMaxChunkLineBytes = 1024;

// Reads chunks until the zero-size chunk and appends their data to `body`
// (which starts empty). Chunk extensions after ";" are ignored and trailer
// lines are not read. True when the zero-size chunk arrived, also for an
// empty body; false when the input ends before it, a size line is too long,
// or the body would grow beyond `maxBodyBytes` (checked against each chunk's
// stated size before its data is read, so a hostile size costs nothing).
bool DecodeChunkedBody(const PieceReader& readPiece, std::string& body, std::size_t maxBodyBytes);

// The leading hexadecimal number of a chunk-size line (0 when it has none,
// also when the line starts with a blank); false when it does not fit in
// 64 bits.
bool ParseChunkSize(const std::string& line, unsigned long long& size);
