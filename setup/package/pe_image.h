#pragma once
// The few facts of a PE image that packing and signing need: where the
// certificate table (an Authenticode signature) lies, and the file version in
// the version resource. Pure code over bytes; every read is bounds-checked.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pe {

// The DOS header at the start of every image, and the field in it that holds
// the file offset of the PE headers.
constexpr uint32_t kDosHeaderSize = 64;
constexpr uint32_t kLfanewOffset = 0x3C;

// Room for the headers of an image: the first page, as the system maps them.
constexpr uint32_t kHeadersRoom = 4096;

// The little-endian 32-bit value at `bytes`.
uint32_t ReadLe32(const char* bytes);

// File offset and size of the certificate table that the security data
// directory names; empty when the image has no PE headers or no such table.
struct CertificateTable {
  uint32_t offset = 0;
  uint32_t size = 0;
};
std::optional<CertificateTable> FindCertificateTable(std::string_view image);

// The byte ranges of a signed file that its Authenticode digest covers: the
// file up to its certificate table, without the header checksum and the
// certificate table's directory entry. `head` holds the file's first bytes
// (its headers). Empty when the file has no certificate table, or when the
// table is not the file's last bytes or overlaps the headers: what such a
// file's signature covers cannot be told.
struct ByteRange {
  uint64_t offset = 0;
  uint64_t size = 0;
};
struct DigestedRanges {
  ByteRange ranges[3];
  CertificateTable table;
};
std::optional<DigestedRanges> FindDigestedRanges(std::string_view head, uint64_t fileSize);

// Clears the security data directory entry and the header checksum when the
// entry is set: used for a copy of a signed image's first bytes, which no
// longer carries the signature. False when the image has no PE headers.
bool DropCertificateTable(std::string& image);

// True when `fileHead` (the first bytes of a file) and `loadedHead` (the
// headers of an image as the system loaded it) describe the same program:
// the same file header, optional header and section table, the image base
// aside (the system may load an image elsewhere and note that there). False
// when either has no complete PE headers.
bool SameProgramHeaders(std::string_view fileHead, std::string_view loadedHead);

// "a.b.c.d" from the fixed part of the version resource (file version);
// empty when the image has none.
std::optional<std::string> FileVersion(std::string_view image);

// "a.b.c.d" of a version's most and least significant halves, as the fixed
// part of a version resource holds them.
std::string VersionText(uint32_t mostSignificant, uint32_t leastSignificant);

}  // namespace pe
