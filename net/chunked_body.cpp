#include "net/chunked_body.h"

#include <cstdint>

namespace {

const char kLineEnd[] = "\r\n";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Control characters other than the tab, which an extension (tokens and
// quoted strings) cannot hold.
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

// Appends pieces to `work` until it holds at least `size` bytes.
bool ReadAtLeast(const PieceReader& readPiece, std::string& work, std::size_t size) {
  while (work.size() < size) {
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
    lineEnd = work.find(kLineEnd, searchFrom);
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
  std::size_t i = 0;
  for (; i < line.size() && HexValue(line[i]) >= 0; ++i) {
    if (size >> 60) return false;
    size = size * 16 + static_cast<unsigned>(HexValue(line[i]));
  }
  if (i == 0) return false;
  if (i == line.size()) return true;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] != ';') return false;
  for (++i; i < line.size(); ++i) {
    if (IsControl(line[i])) return false;
  }
  return true;
}

bool DecodeChunkedBody(const PieceReader& readPiece, std::string& body, std::size_t maxBodyBytes) {
  body.clear();
  std::string work;
  for (;;) {
    std::size_t lineEnd = 0;
    if (!ReadLineEnd(readPiece, work, lineEnd)) return false;
    unsigned long long size = 0;
    if (!ParseChunkSize(work.substr(0, lineEnd), size)) return false;
    work.erase(0, lineEnd + 2);
    if (size == 0) return true;
    if (size > maxBodyBytes - body.size() || size > SIZE_MAX - 2) return false;

    // The data, then its line end right away.
    const auto dataSize = static_cast<std::size_t>(size);
    if (!ReadAtLeast(readPiece, work, dataSize + 2)) return false;
    if (work.compare(dataSize, 2, kLineEnd) != 0) return false;
    body.append(work, 0, dataSize);
    work.erase(0, dataSize + 2);
  }
}
