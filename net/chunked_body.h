#pragma once
// Decoding a body sent with the chunked transfer coding (RFC 9112, 7.1).
// Pure code: the bytes come from a reader function, so any way of splitting
// them into pieces can be tested without a socket.

#include <cstddef>
#include <functional>
#include <string>

// Fills `piece` with the next bytes received; false when none can be read.
using PieceReader = std::function<bool(std::string& piece)>;

// Longest chunk-size line that the decoder waits for; a longer one fails the
// body.
constexpr std::size_t kMaxChunkLineBytes = 1024;

// Reads chunks until the zero-size chunk and appends their data to `body`
// (which starts empty). Each chunk is a size line (see ParseChunkSize), its
// data and "\r\n"; trailer lines after the zero-size chunk are not read.
// True when the zero-size chunk arrived, also for an empty body; false when
// the input ends before it, a size line is malformed or too long, a chunk's
// data is not followed by "\r\n" right away, or the body would grow beyond
// `maxBodyBytes` (checked against each chunk's stated size before its data
// is read, so a hostile size costs nothing).
bool DecodeChunkedBody(const PieceReader& readPiece, std::string& body, std::size_t maxBodyBytes);

// Reads a chunk-size line without its "\r\n": one or more hexadecimal
// digits, then either nothing or a chunk extension, which is ";" (blanks may
// stand before it) and any text without control characters, and is
// ignored. False for any other line and for a size that does not fit in
// 64 bits.
bool ParseChunkSize(const std::string& line, unsigned long long& size);
