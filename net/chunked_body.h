#pragma once
// Decoding a body sent with the chunked transfer coding (RFC 7230, 4.1).
// Pure code: the bytes come from a reader function, so any way of splitting
// them into pieces can be tested without a socket.

#include <functional>
#include <string>

// Fills `piece` with the next bytes received; false when none can be read.
using PieceReader = std::function<bool(std::string& piece)>;

// Reads chunks until the zero-size chunk and appends their data to `body`
// (which starts empty). Chunk extensions after ";" are ignored and trailer
// lines are not read. False when the input ends before the zero-size chunk,
// a size line is unreasonable, or the body is empty.
bool DecodeChunkedBody(const PieceReader& readPiece, std::string& body);

// The leading hexadecimal number of a chunk-size line (0 when it has none);
// false when it does not fit in 64 bits.
bool ParseChunkSize(const std::string& line, unsigned long long& size);
