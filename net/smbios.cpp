#include "net/smbios.h"

#include <cstdio>
#include <cstring>

namespace {

const std::uint8_t kSystemInformationType = 1;
const std::size_t kUuidOffset = 8;
const std::size_t kUuidSize = 16;

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The sum wraps at 256, so the bytes FF 01 pass.
bool SumsToZero(const std::uint8_t* p, std::size_t count) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint8_t>(sum + p[i]);
  return sum == 0;
}

// Offset just past the double NUL that ends the strings starting at `from`;
// 0 when the table ends first.
std::size_t EndOfStrings(const std::uint8_t* table, std::size_t length, std::size_t from) {
  // A structure without strings still ends in two NULs, so the search may succeed at once and
  // return from + 2. A real result is thus at least 2 and cannot be mistaken for the 0 of failure.
  for (std::size_t i = from; i + 1 < length; ++i) {
    if (table[i] == 0 && table[i + 1] == 0) return i + 2;
  }
  return 0;
}

std::string FormatUuid(const std::uint8_t* bytes) {
  // 32 digits, 3 hyphens and the NUL take 36 characters. The bytes keep their stored order, with a
  // hyphen after every fourth instead of the usual UUID grouping.
  char text[40];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X%02X%02X-%02X%02X%02X%02X-%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

}  // namespace

bool FindTableInRawSmbiosData(const std::uint8_t* data, std::size_t size, const std::uint8_t*& table,
                              std::size_t& length) {
  if (!data || size < 8) return false;
  std::size_t stated = ReadU32(data + 4);
  table = data + 8;
  // The smaller of the stated and the present length counts, so the table never reaches past the
  // data. It points into the caller's buffer and lives no longer than that.
  length = stated < size - 8 ? stated : size - 8;
  return true;
}

std::size_t CountSmbiosStructures(const std::uint8_t* table, std::size_t length) {
  std::size_t count = 0;
  std::size_t offset = 0;
  while (offset + 4 <= length) {
    std::size_t formatted = table[offset + 1];
    if (formatted < 4) break;  // no progress possible
    // Counted before its strings are checked: a last structure whose strings are cut off is
    // included here, while FindSmbiosUuidText stops at it.
    ++count;
    std::size_t next = EndOfStrings(table, length, offset + formatted);
    if (next == 0) break;
    offset = next;
  }
  return count;
}

std::string FindSmbiosUuidText(const std::uint8_t* table, std::size_t length, std::size_t count) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // EndOfStrings returns at most length, so offset cannot pass it and the subtraction does not
    // wrap.
    if (length - offset < 4) break;
    std::size_t formatted = table[offset + 1];
    if (formatted < 4) break;
    // Must come before the UUID is read: a result other than 0 proves that the whole formatted
    // part lies inside the table.
    std::size_t next = EndOfStrings(table, length, offset + formatted);
    if (next == 0) break;  // the structure runs past the table
    // The formatted part must have at least 25 bytes; a shorter structure of this type is passed
    // over and the walk goes on.
    if (table[offset] == kSystemInformationType && formatted > kUuidOffset + kUuidSize) {
      return FormatUuid(table + offset + kUuidOffset);
    }
    offset = next;
  }
  return std::string();
}

std::string SmbiosUuidOfRawData(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* table = nullptr;
  std::size_t length = 0;
  if (!FindTableInRawSmbiosData(data, size, table, length)) return std::string();
  return FindSmbiosUuidText(table, length, CountSmbiosStructures(table, length));
}

bool FindSmbiosEntryPoint(const std::uint8_t* area, std::size_t size, SmbiosTableLocation& location) {
  // Entry points start on 16-byte boundaries, so other offsets are not tried. The loop condition
  // also covers the 15 bytes the short form reads.
  for (std::size_t offset = 0; offset + 16 <= size; offset += 16) {
    const std::uint8_t* p = area + offset;
    if (offset + 32 <= size && std::memcmp(p, "_SM_", 4) == 0) {
      // The checksum covers the length the entry point states: 0x1F, or
      // 0x1E on firmware that followed the 2.1 edition of the standard.
      std::size_t entryLength = p[5];
      // The bound is tested first, so the sum stays inside the area. A bad entry point ends the
      // search; later ones are not tried.
      bool valid = offset + entryLength <= size && SumsToZero(p, entryLength) &&
                   std::memcmp(p + 16, "_DMI_", 5) == 0 && SumsToZero(p + 16, 15);
      if (!valid) return false;
      // The same fields as in the short form below, 16 bytes further on because "_DMI_" starts at
      // 16 here: 6, 8 and 12 become 22, 24 and 28.
      location.length = ReadU16(p + 22);
      location.address = ReadU32(p + 24);
      location.count = ReadU16(p + 28);
      return true;
    }
    if (std::memcmp(p, "_DMI_", 5) == 0) {
      if (!SumsToZero(p, 15)) return false;
      location.length = ReadU16(p + 6);
      location.address = ReadU32(p + 8);
      location.count = ReadU16(p + 12);
      return true;
    }
  }
  return false;
}
