/*
 * Converts between the package's byte string and a map of names to data. Parsing moves one offset
 * forward through the bytes, and each read helper checks what is left before it advances. The
 * result is all or nothing: a failure at any point leaves the map empty.
 */
#include "product/vistrel/resource_package.h"

#include <cstdint>

namespace {

constexpr char kMagic[] = {'X', 'R', 'E', 'S'};

bool ReadNumber(const std::string& bytes, size_t& offset, size_t width, uint32_t& value) {
  // The offset never passes the end, so the subtraction cannot wrap, whereas offset plus a large
  // length could.
  if (bytes.size() - offset < width) return false;
  value = 0;
  // The lowest byte comes first: 0x34 0x12 gives 0x34 | 0x12 << 8 = 0x1234. The cast to unsigned
  // char stops bytes from 0x80 up from being sign-extended.
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  offset += width;
  return true;
}

bool ReadText(const std::string& bytes, size_t& offset, size_t length, std::string& text) {
  if (bytes.size() - offset < length) return false;
  text.assign(bytes, offset, length);
  offset += length;
  return true;
}

void WriteNumber(std::string& out, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool ParseResourcePackage(const std::string& bytes, ResourceEntries& entries) {
  entries.clear();
  if (bytes.size() < sizeof kMagic || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) return false;
  size_t offset = sizeof kMagic;
  uint32_t count = 0;
  if (!ReadNumber(bytes, offset, 4, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameLength = 0, dataLength = 0;
    std::string name, data;
    if (!ReadNumber(bytes, offset, 2, nameLength) || !ReadText(bytes, offset, nameLength, name) ||
        !ReadNumber(bytes, offset, 4, dataLength) || !ReadText(bytes, offset, dataLength, data)) {
      entries.clear();
      return false;
    }
    if (!entries.emplace(std::move(name), std::move(data)).second) {
      entries.clear();
      return false;
    }
  }
  // Bytes left over after the last entry make the package invalid.
  return offset == bytes.size() || (entries.clear(), false);
}

std::string WriteResourcePackage(const ResourceEntries& entries) {
  std::string out(kMagic, sizeof kMagic);
  WriteNumber(out, static_cast<uint32_t>(entries.size()), 4);
  // The map iterates in name order, so equal entries give identical bytes.
  for (const auto& [name, data] : entries) {
    WriteNumber(out, static_cast<uint32_t>(name.size()), 2);
    out += name;
    WriteNumber(out, static_cast<uint32_t>(data.size()), 4);
    out += data;
  }
  return out;
}
