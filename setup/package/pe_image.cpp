#include "setup/package/pe_image.h"

#include <vector>

namespace pe {

// Goes through unsigned char because plain char may be signed, and a byte such as 0xF0 would then
// set the upper bits.
uint32_t ReadLe32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

namespace {

constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kSecurityDirectory = 4;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kVersionResourceType = 16;
constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// Subtracts instead of adding, so that a huge offset or count from the file cannot overflow.
bool Fits(std::string_view image, uint64_t offset, uint64_t count) {
  return offset <= image.size() && count <= image.size() - offset;
}

uint32_t Le32(std::string_view image, uint64_t offset) { return ReadLe32(image.data() + offset); }
uint16_t Le16(std::string_view image, uint64_t offset) {
  const auto* b = reinterpret_cast<const unsigned char*>(image.data() + offset);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

struct Headers {
  uint64_t optionalHeader = 0;
  uint64_t checksum = 0;        // file offset of the checksum field
  uint64_t directories = 0;     // file offset of the data directory array
  uint32_t directoryCount = 0;
  uint64_t sections = 0;        // file offset of the section table
  uint16_t sectionCount = 0;
};

std::optional<Headers> ReadHeaders(std::string_view image) {
  if (!Fits(image, 0, kDosHeaderSize) || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
  const uint64_t signature = Le32(image, kLfanewOffset);
  if (!Fits(image, signature, 24) || image.compare(signature, 4, std::string_view("PE\0\0", 4)) != 0)
    return std::nullopt;
  Headers h;
  const uint64_t coff = signature + 4;
  h.sectionCount = Le16(image, coff + 2);
  const uint16_t optionalSize = Le16(image, coff + 16);
  h.optionalHeader = coff + 20;
  h.sections = h.optionalHeader + optionalSize;
  if (!Fits(image, h.optionalHeader, optionalSize) || optionalSize < 2) return std::nullopt;
  const uint16_t magic = Le16(image, h.optionalHeader);
  const uint64_t countField = magic == kPe32Magic ? 92 : magic == kPe32PlusMagic ? 108 : 0;
  if (countField == 0 || optionalSize < countField + 4) return std::nullopt;
  // The same in both formats: PE32+ drops a 4-byte field but widens the image base by 4.
  h.checksum = h.optionalHeader + 64;
  h.directories = h.optionalHeader + countField + 4;
  const uint64_t room = (optionalSize - countField - 4) / 8;
  const uint32_t declared = Le32(image, h.optionalHeader + countField);
  // Cut to the entries the optional header has room for, so that an index below directoryCount can
  // be read. A PE32 header of 224 bytes has room for (224 - 92 - 4) / 8 = 16.
  h.directoryCount = static_cast<uint32_t>(declared < room ? declared : room);
  return h;
}

// File offset of a virtual address, through the section table.
std::optional<uint64_t> FileOffsetOf(std::string_view image, const Headers& h, uint32_t rva) {
  for (uint32_t i = 0; i < h.sectionCount; ++i) {
    const uint64_t entry = h.sections + 40ull * i;
    if (!Fits(image, entry, 40)) return std::nullopt;
    const uint32_t virtualSize = Le32(image, entry + 8), address = Le32(image, entry + 12);
    const uint32_t rawSize = Le32(image, entry + 16), rawOffset = Le32(image, entry + 20);
    const uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
    // For a section at address 0x1000 with 0x200 raw bytes at file offset 0x400, rva 0x1010 gives
    // 0x410. The result is not checked against the image size; the caller's Fits test does that.
    if (rva >= address && rva - address < extent) {
      if (rva - address >= rawSize) return std::nullopt;  // not backed by file bytes
      return static_cast<uint64_t>(rawOffset) + (rva - address);
    }
  }
  return std::nullopt;
}

// The first entry of a resource directory at `dir` (or the entry with id
// `id` when one is given): its offset field, or empty.
std::optional<uint32_t> ResourceEntry(std::string_view image, uint64_t dir, std::optional<uint32_t> id) {
  if (!Fits(image, dir, 16)) return std::nullopt;
  const uint32_t named = Le16(image, dir + 12), ids = Le16(image, dir + 14);
  for (uint32_t i = 0; i < named + ids; ++i) {
    const uint64_t entry = dir + 16 + 8ull * i;
    if (!Fits(image, entry, 8)) return std::nullopt;
    // Named entries come before those with ids, so an id is compared only from index named on.
    // Without an id the first entry is taken.
    if (!id || (i >= named && Le32(image, entry) == *id)) return Le32(image, entry + 4);
  }
  return std::nullopt;
}

}  // namespace

std::optional<CertificateTable> FindCertificateTable(std::string_view image) {
  auto h = ReadHeaders(image);
  if (!h || h->directoryCount <= kSecurityDirectory) return std::nullopt;
  const uint64_t entry = h->directories + 8ull * kSecurityDirectory;
  // This directory holds a file offset, not a virtual address, so no section lookup is needed. The
  // range is returned as stored, unchecked against the image.
  CertificateTable table{Le32(image, entry), Le32(image, entry + 4)};
  if (table.offset == 0 && table.size == 0) return std::nullopt;
  return table;
}

std::optional<DigestedRanges> FindDigestedRanges(std::string_view head, uint64_t fileSize) {
  auto h = ReadHeaders(head);
  auto table = FindCertificateTable(head);
  if (!h || !table) return std::nullopt;
  const uint64_t entry = h->directories + 8ull * kSecurityDirectory;
  const uint64_t start = table->offset;
  if (start + table->size != fileSize || start < entry + 8) return std::nullopt;
  return DigestedRanges{{{0, h->checksum}, {h->checksum + 4, entry - h->checksum - 4}, {entry + 8, start - entry - 8}},
                        *table};
}

bool SameProgramHeaders(std::string_view fileHead, std::string_view loadedHead) {
  const auto a = ReadHeaders(fileHead), b = ReadHeaders(loadedHead);
  if (!a || !b || a->optionalHeader != b->optionalHeader || a->sections != b->sections ||
      a->sectionCount != b->sectionCount) {
    return false;
  }
  const uint64_t end = a->sections + 40ull * a->sectionCount;
  if (!Fits(fileHead, 0, end) || !Fits(loadedHead, 0, end)) return false;
  const bool pe32 = Le16(fileHead, a->optionalHeader) == kPe32Magic;
  // The loader writes the real load address into the image base in memory, so a relocated program
  // differs from its file there. The comparison below therefore leaves this field out and covers
  // the rest from the PE signature to the end of the section table.
  const uint64_t imageBase = a->optionalHeader + (pe32 ? 28 : 24);
  const uint64_t imageBaseEnd = imageBase + (pe32 ? 4 : 8);
  const uint64_t coff = Le32(fileHead, kLfanewOffset);
  return fileHead.substr(coff, imageBase - coff) == loadedHead.substr(coff, imageBase - coff) &&
         fileHead.substr(imageBaseEnd, end - imageBaseEnd) == loadedHead.substr(imageBaseEnd, end - imageBaseEnd);
}

bool DropCertificateTable(std::string& image) {
  auto h = ReadHeaders(image);
  if (!h) return false;
  if (h->directoryCount <= kSecurityDirectory) return true;
  const uint64_t entry = h->directories + 8ull * kSecurityDirectory;
  if (Le32(image, entry) == 0 && Le32(image, entry + 4) == 0) return true;
  // Replaces eight bytes with eight, so nothing moves and h->checksum still points at its field.
  image.replace(entry, 8, 8, '\0');
  image.replace(h->checksum, 4, 4, '\0');  // the checksum covered the signed file
  return true;
}

std::optional<std::string> FileVersion(std::string_view image) {
  auto h = ReadHeaders(image);
  if (!h || h->directoryCount <= kResourceDirectory) return std::nullopt;
  const uint32_t rootRva = Le32(image, h->directories + 8ull * kResourceDirectory);
  auto root = FileOffsetOf(image, *h, rootRva);
  if (!rootRva || !root) return std::nullopt;
  // Type 16, then its first name, then its first language: a data entry.
  uint64_t dir = *root;
  std::optional<uint32_t> id = kVersionResourceType;
  for (int level = 0; level < 2; ++level, id.reset()) {
    auto next = ResourceEntry(image, dir, id);
    if (!next || !(*next & 0x80000000u)) return std::nullopt;  // must be a subdirectory
    // Offsets in the resource tree count from its root, not from the current directory; the top
    // bit is only the subdirectory mark. 0x80000018 leads to root + 0x18.
    dir = *root + (*next & 0x7FFFFFFFu);
  }
  auto leaf = ResourceEntry(image, dir, std::nullopt);
  if (!leaf || (*leaf & 0x80000000u)) return std::nullopt;
  const uint64_t dataEntry = *root + *leaf;
  if (!Fits(image, dataEntry, 16)) return std::nullopt;
  // Unlike the tree's offsets, the data entry holds a virtual address, so it goes through the
  // section table.
  auto data = FileOffsetOf(image, *h, Le32(image, dataEntry));
  const uint32_t size = Le32(image, dataEntry + 4);
  if (!data || !Fits(image, *data, size)) return std::nullopt;
  // VS_VERSIONINFO: lengths, type and the key "VS_VERSION_INFO", then the
  // fixed part, which starts with its signature on a 4-byte boundary.
  for (uint64_t at = 0; at + 24 <= size && at <= 64; at += 4) {
    // Usually found at 40: 6 bytes of header and 32 of key make 38, padded to 40. The loop's bound
    // of 24 bytes keeps the reads at +8 and +12 inside the data.
    if (Le32(image, *data + at) != kFixedFileInfoSignature) continue;
    return VersionText(Le32(image, *data + at + 8), Le32(image, *data + at + 12));
  }
  return std::nullopt;
}

std::string VersionText(uint32_t mostSignificant, uint32_t leastSignificant) {
  return std::to_string(mostSignificant >> 16) + "." + std::to_string(mostSignificant & 0xFFFF) + "." +
         std::to_string(leastSignificant >> 16) + "." + std::to_string(leastSignificant & 0xFFFF);
}

}  // namespace pe
