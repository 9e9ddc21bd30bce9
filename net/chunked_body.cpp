#include "net/chunked_body.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends pieces to `work` until `ready` says it holds enough.
template <typename Ready>
bool ReadUntil(const PieceReader& readPiece, std::string& work, Ready ready) {
  while (!ready()) {
    std::string piece;
    if (!readPiece(piece) || piece.empty()) return false;
    work += piece;
  }
  return true;
}

// Reads until `work` holds a line end and says where it is; false when the
// input ends first or the line is longer than the limit. The search resumes
// where the previous one stopped, so a line that trickles in is scanned once.
bool ReadLineEnd(const PieceReader& readPiece, std::string& work, std::size_t& lineEnd) {
  std::size_t searchFrom = 0;
  for (;;) {
    lineEnd = work.find("\r\n", searchFrom);
    if (lineEnd != std::string::npos) return lineEnd <= kMaxChunkLineBytes;
    if (work.size() > kMaxChunkLineBytes + 1) return false;  // the line and its "\r"
    searchFrom = work.empty() ? 0 : work.size() - 1;
    std::string piece;
    if (!readPiece(piece) || piece.empty()) return false;
    work += piece;
  }
}

}  // namespace

bool ParseChunkSize(const std::string& line, unsigned long long& size) {
  size = 0;
  for (std::size_t i = 0; i < line.size() && HexValue(line[i]) >= 0; ++i) {
    if (size >> 60) return false;
    size = size * 16 + static_cast<unsigned>(HexValue(line[i]));
  }
  return true;
}

bool DecodeChunkedBody(const PieceReader& readPiece, std::string& body, std::size_t maxBodyBytes) {
  body.clear();
  std::string work;
  if (!ReadUntil(readPiece, work, [&] { return !work.empty(); })) return false;
  for (;;) {
    std::size_t lineEnd = 0;
    if (!ReadLineEnd(readPiece, work, lineEnd)) return false;
    unsigned long long size = 0;
    if (!ParseChunkSize(work.substr(0, lineEnd), size)) return false;
    work.erase(0, lineEnd + 2);
    if (size == 0) return true;
    if (size > maxBodyBytes - body.size()) return false;

    if (!ReadUntil(readPiece, work, [&] { return work.size() >= size; })) return false;
    body.append(work, 0, static_cast<std::size_t>(size));
    work.erase(0, static_cast<std::size_t>(size));

    // The line end after the chunk data.
    if (!ReadLineEnd(readPiece, work, lineEnd)) return false;
    work.erase(0, lineEnd + 2);
    if (!ReadUntil(readPiece, work, [&] { return !work.empty(); })) return false;
  }
}
