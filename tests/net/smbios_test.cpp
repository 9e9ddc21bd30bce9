#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/smbios.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One structure: type, formatted length, handle, the rest of the formatted
// part (bytes from offset 4), then its strings and the double NUL.
Bytes Structure(std::uint8_t type, const Bytes& formattedRest, const std::vector<std::string>& strings) {
  Bytes s;
  for (std::uint8_t header : {type, static_cast<std::uint8_t>(4 + formattedRest.size()), std::uint8_t{0}, std::uint8_t{1}}) {
    s.push_back(header);
  }
  for (std::uint8_t byte : formattedRest) s.push_back(byte);
  for (const std::string& text : strings) {
    for (char c : text) s.push_back(static_cast<std::uint8_t>(c));
    s.push_back(0);
  }
  if (strings.empty()) s.push_back(0);
  s.push_back(0);
  return s;
}

// A System Information structure (SMBIOS 2.4 layout: 27 bytes) whose UUID
// bytes are 0x10, 0x11, ... 0x1F.
Bytes SystemInformation() {
  Bytes rest = {1, 2, 3, 4};  // manufacturer, product, version, serial string numbers
  for (std::uint8_t i = 0; i < 16; ++i) rest.push_back(static_cast<std::uint8_t>(0x10 + i));
  rest.push_back(6);               // wake-up type
  rest.push_back(5);               // SKU string
  rest.push_back(6);               // family string
  return Structure(1, rest, {"Orvell", "Test Box", "1.0", "SN-1"});
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const char kUuid[] = "10111213-14151617-18191A1B-1C1D1E1F";

std::string Walk(const Bytes& table) {
  return FindSmbiosUuidText(table.data(), table.size(), CountSmbiosStructures(table.data(), table.size()));
}

TEST(Smbios, FindsTheUuidAfterOtherStructures) {
  Bytes bios = Structure(0, {1, 2, 0, 0xE0, 3, 0xFF}, {"Orvell BIOS", "2026"});
  Bytes noStrings = Structure(32, {0, 0, 0, 0, 0, 0, 0}, {});
  Bytes end = Structure(127, {}, {});
  Bytes table = Join({bios, noStrings, SystemInformation(), end});
  EXPECT_EQ(CountSmbiosStructures(table.data(), table.size()), 4u);
  EXPECT_EQ(Walk(table), kUuid);
}

TEST(Smbios, WalksThatFindNoUuid) {
  Bytes bios = Structure(0, {1, 2, 0, 0xE0}, {"BIOS"});
  Bytes sys = SystemInformation();

  // No System Information structure at all.
  EXPECT_EQ(Walk(Join({bios, Structure(127, {}, {})})), "");

  // A formatted length below 4 stops the walk before the UUID.
  Bytes broken = bios;
  broken[1] = 3;
  EXPECT_EQ(FindSmbiosUuidText(Join({broken, sys}).data(), Join({broken, sys}).size(), 2), "");

  // The System Information structure is cut off inside its strings.
  Bytes truncated = Join({bios, sys});
  truncated.resize(truncated.size() - 3);
  EXPECT_EQ(Walk(truncated), "");
  EXPECT_EQ(FindSmbiosUuidText(truncated.data(), truncated.size(), 5), "");

  // Cut off inside the formatted part.
  Bytes cut = Join({bios, sys});
  cut.resize(bios.size() + 12);
  EXPECT_EQ(FindSmbiosUuidText(cut.data(), cut.size(), 5), "");

  // An old (SMBIOS 2.0) System Information structure has no UUID: 8 bytes.
  Bytes old = Structure(1, {1, 2, 3, 4}, {"a", "b", "c", "d"});
  EXPECT_EQ(Walk(Join({bios, old, sys})), kUuid) << "a later one still counts";
  EXPECT_EQ(Walk(Join({bios, old})), "");

  // The count limits the walk.
  Bytes table = Join({bios, sys});
  EXPECT_EQ(FindSmbiosUuidText(table.data(), table.size(), 1), "");
  EXPECT_EQ(FindSmbiosUuidText(table.data(), table.size(), 2), kUuid);

  EXPECT_EQ(FindSmbiosUuidText(table.data(), 3, 5), "");
}

TEST(Smbios, RawFirmwareBlockClipsTheStatedLength) {
  Bytes table = SystemInformation();
  Bytes raw = {0, 2, 8, 0};
  std::uint32_t stated = 0x10000;  // more than there is
  for (int i = 0; i < 4; ++i) raw.push_back(static_cast<std::uint8_t>(stated >> (8 * i)));
  raw.insert(raw.end(), table.begin(), table.end());
  const std::uint8_t* found = nullptr;
  std::size_t length = 0;
  ASSERT_TRUE(FindTableInRawSmbiosData(raw.data(), raw.size(), found, length));
  EXPECT_EQ(found, raw.data() + 8);
  EXPECT_EQ(length, table.size());
  EXPECT_EQ(FindSmbiosUuidText(found, length, CountSmbiosStructures(found, length)), kUuid);
  EXPECT_FALSE(FindTableInRawSmbiosData(raw.data(), 7, found, length));
}

void FixChecksum(std::uint8_t* bytes, std::size_t length, std::size_t at) {
  std::uint8_t sum = 0;
  bytes[at] = 0;
  for (std::size_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
  bytes[at] = static_cast<std::uint8_t>(0x100 - sum);
}

Bytes BiosAreaWithSmbiosEntry(std::size_t offset) {
  Bytes area(0x10000, 0xAA);
  std::uint8_t* e = &area[offset];
  std::fill(e, e + 31, 0);
  std::memcpy(e, "_SM_", 4);
  e[5] = 31;
  std::memcpy(e + 16, "_DMI_", 5);
  e[22] = 0x34;  // table length 0x1234
  e[23] = 0x12;
  e[24] = 0x00;  // table address 0x000E1000
  e[25] = 0x10;
  e[26] = 0x0E;
  e[28] = 42;  // structure count
  FixChecksum(e + 16, 15, 5);  // intermediate checksum at entry offset 0x15
  FixChecksum(e, 31, 4);
  return area;
}

// Firmware that followed the 2.1 edition of the standard states an entry
// point length of 0x1E; its checksum covers the length stated.
TEST(Smbios, EntryPointLengthIsTheOneStated) {
  const struct {
    const char* name;
    std::uint8_t stated;
    std::size_t summed;
    bool found;
  } cases[] = {
      {"0x1F", 0x1F, 0x1F, true},
      {"0x1E of a 2.1 entry point", 0x1E, 0x1E, true},
      {"0x1E with a checksum over 0x1F bytes", 0x1E, 0x1F, false},
      {"0x1F with a checksum over 0x1E bytes", 0x1F, 0x1E, false},
  };
  for (const auto& c : cases) {
    Bytes area = BiosAreaWithSmbiosEntry(0x100);
    std::uint8_t* e = &area[0x100];
    e[5] = c.stated;
    e[6] = 2;  // version 2.1
    e[7] = 1;
    e[30] = 0x21;  // BCD revision, outside a 0x1E-byte entry point
    FixChecksum(e + 16, 15, 5);
    FixChecksum(e, c.summed, 4);
    SmbiosTableLocation location;
    EXPECT_EQ(FindSmbiosEntryPoint(area.data(), area.size(), location), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(location.address, 0xE1000u) << c.name;
      EXPECT_EQ(location.count, 42) << c.name;
    }
  }
}

TEST(Smbios, EntryPointsInTheBiosArea) {
  SmbiosTableLocation location;
  Bytes area = BiosAreaWithSmbiosEntry(0x5A0);
  ASSERT_TRUE(FindSmbiosEntryPoint(area.data(), area.size(), location));
  EXPECT_EQ(location.address, 0xE1000u);
  EXPECT_EQ(location.length, 0x1234);
  EXPECT_EQ(location.count, 42);

  Bytes badSum = area;
  badSum[0x5A0 + 10] ^= 1;
  EXPECT_FALSE(FindSmbiosEntryPoint(badSum.data(), badSum.size(), location));

  Bytes legacy(0x10000, 0);
  std::uint8_t* d = &legacy[0xFFF0];
  std::memcpy(d, "_DMI_", 5);
  d[6] = 0x00;
  d[7] = 0x02;  // length 0x200
  d[8] = 0x00;
  d[9] = 0x80;
  d[10] = 0x0F;  // address 0xF8000
  d[12] = 7;
  FixChecksum(d, 15, 5);
  ASSERT_TRUE(FindSmbiosEntryPoint(legacy.data(), legacy.size(), location));
  EXPECT_EQ(location.address, 0xF8000u);
  EXPECT_EQ(location.length, 0x200);
  EXPECT_EQ(location.count, 7);

  // An anchor off the 16-byte grid is not one.
  Bytes offGrid = BiosAreaWithSmbiosEntry(0x5A0);
  offGrid.erase(offGrid.begin());
  offGrid.push_back(0);
  EXPECT_FALSE(FindSmbiosEntryPoint(offGrid.data(), offGrid.size(), location));
}

}  // namespace
