#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/machine_id_text.h"
#include "net/smbios.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Raw SMBIOS blocks as the firmware-table function returns them for 'RSMB':
// calling method, major and minor version, DMI revision, the 32-bit table
// length, then the table. Written out byte by byte.
const Bytes kTableWithUuid = {
    0x00, 0x02, 0x08, 0x00, 0x35, 0x00, 0x00, 0x00,  // 53 bytes of table follow
    // BIOS Information: type 0, length 8, handle 0; vendor and version strings.
    0x00, 0x08, 0x00, 0x00, 0x01, 0x02, 0x00, 0xF0, 'O', 'r', 'v', 0x00, '1', 0x00, 0x00,
    // System Information: type 1, length 27, handle 1; four string numbers,
    // the UUID bytes 00 11 .. FF, wake-up type, SKU and family strings.
    0x01, 0x1B, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04,                                    //
    0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,  //
    0x06, 0x00, 0x00, 'B', 'o', 'x', 0x00, 0x00,
    // End of table: type 127, length 4, no strings.
    0x7F, 0x04, 0x02, 0x00, 0x00, 0x00,
};

const Bytes kTableWithoutSystemInformation = {
    0x00, 0x02, 0x08, 0x00, 0x15, 0x00, 0x00, 0x00,  // 21 bytes
    0x00, 0x08, 0x00, 0x00, 0x01, 0x02, 0x00, 0xF0, 'O', 'r', 'v', 0x00, '1', 0x00, 0x00,
    0x7F, 0x04, 0x01, 0x00, 0x00, 0x00,
};

// An SMBIOS 2.0 System Information structure (8 bytes, no UUID) comes
// first and does not count; the one after it does.
const Bytes kTableWithAnOldSystemInformationFirst = {
    0x00, 0x02, 0x08, 0x00, 0x2E, 0x00, 0x00, 0x00,  // 46 bytes
    0x01, 0x08, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'o', 'l', 'd', 0x00, 0x00,
    0x01, 0x19, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,                                    //
    0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00,  //
    0x06, 0x00, 0x00,
    0x7F, 0x04, 0x02, 0x00, 0x00, 0x00,
};

// A processor whose registers all differ, leaf by leaf, so that another
// leaf or another register gives another text. Leaves it does not list
// answer with a pattern of their own.
using CpuTable = std::map<std::uint32_t, CpuIdRegisters>;

CpuIdQuery CpuOf(const CpuTable& table) {
  return [table](std::uint32_t leaf) {
    auto found = table.find(leaf);
    return found != table.end() ? found->second : CpuIdRegisters{0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE};
  };
}

const CpuTable kOldProcessor = {
    {0, {0x00000003, 0x756E6547, 0x6C65746E, 0x49656E69}},
    {1, {0x000006B1, 0x00000000, 0x7FFAFBBF, 0xBFEBFBFF}},
    {2, {0x00B1B001, 0x00000000, 0x00000000, 0x00C30000}},
    {3, {0xA3A3A3A3, 0xB3B3B3B3, 0xC3C3C3C3, 0xD3D3D3D3}},  // the processor serial number
    {4, {0xA4A4A4A4, 0xB4B4B4B4, 0xC4C4C4C4, 0xD4D4D4D4}},
};

// Later processors leave leaf 3 empty.
const CpuTable kNewProcessor = {
    {0, {0x0000000D, 0x68747541, 0x444D4163, 0x69746E65}},
    {1, {0x00A20F12, 0x00100800, 0xFEDAF3BF, 0x78BFBFF7}},
    {2, {0x00000000, 0x00000000, 0x00000000, 0x00000000}},
    {3, {0x00000000, 0x00000000, 0x00000000, 0x00000000}},
};

AdapterEntry Adapter(std::uint32_t index, std::uint32_t type, const char* description, AdapterAddress address) {
  AdapterEntry entry;
  entry.index = index;
  entry.type = type;
  entry.description = description;
  entry.address = address;
  return entry;
}

// The expected identifiers are the MD5 of the expected sources, computed
// apart from this code: printf '%s' SOURCE | md5sum.
TEST(MachineIdText, KnownMachinesGiveKnownIdentifiers) {
  const struct {
    const char* name;
    const Bytes& smbios;
    const CpuTable& cpu;
    std::vector<AdapterEntry> adapters;
    std::uint32_t volumeSerial;
    const char* uuid;
    const char* source;
    const char* id;
  } cases[] = {
      {"UUID, old processor, wired and wireless adapters",
       kTableWithUuid,
       kOldProcessor,
       {Adapter(2, 71, "Orvell WLAN", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x02}),
        Adapter(9, 6, "Orvell GbE", {0x02, 0xFC, 0x00, 0x00, 0x00, 0x09})},
       0x1234ABCD,
       "00112233-44556677-8899AABB-CCDDEEFF",
       "30" "00112233-44556677-8899AABB-CCDDEEFF" "BFEBFBFF7FFAFBBF-D3D3D3D3C3C3C3C3" "02FC00000009",
       "5334A697A5614FCFFFCF45C267EEDBAD"},
      {"no System Information, no adapters",
       kTableWithoutSystemInformation,
       kOldProcessor,
       {},
       0x1234ABCD,
       "",
       "30" "BFEBFBFF7FFAFBBF-D3D3D3D3C3C3C3C3" "CDAB34120000",
       "C8476E7BD29218FF73F2719408D8D5F5"},
      {"second System Information, new processor, only a Bluetooth adapter",
       kTableWithAnOldSystemInformationFirst,
       kNewProcessor,
       {Adapter(6, 6, "Bluetooth Device (Personal Area Network)", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x06})},
       0,
       "FFEEDDCC-BBAA9988-77665544-33221100",
       "30" "FFEEDDCC-BBAA9988-77665544-33221100" "78BFBFF7FEDAF3BF-0000000000000000" "001A2B3C4D06",
       "CBF32C2385CEE016A709497B3AB13BE0"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.smbios.size() - 8, static_cast<std::size_t>(c.smbios[4] | c.smbios[5] << 8)) << "fixture " << c.name;
    MachineFacts facts;
    facts.smbiosUuid = SmbiosUuidOfRawData(c.smbios.data(), c.smbios.size());
    EXPECT_EQ(facts.smbiosUuid, c.uuid) << c.name;
    facts.cpuid = CpuOf(c.cpu);
    facts.adapters = c.adapters;
    facts.volumeSerial = c.volumeSerial;
    EXPECT_EQ(MachineIdSource(facts), c.source) << c.name;
    EXPECT_EQ(MachineIdFromFacts(facts), c.id) << c.name;
  }
}

// The processor text alone: which leaves are asked, and EDX before ECX.
TEST(MachineIdText, ProcessorTextIsEdxThenEcxOfLeavesOneAndThree) {
  const struct {
    CpuIdRegisters leaf1, leaf3;
    const char* text;
  } cases[] = {
      {{0x000006B1, 0x00000000, 0x7FFAFBBF, 0xBFEBFBFF}, {0xA3A3A3A3, 0xB3B3B3B3, 0xC3C3C3C3, 0xD3D3D3D3},
       "BFEBFBFF7FFAFBBF-D3D3D3D3C3C3C3C3"},
      {{0x00000001, 0x00000002, 0x00000003, 0x00000004}, {0x00000005, 0x00000006, 0x00000007, 0x00000008},
       "0000000400000003-0000000800000007"},
      {{0, 0, 0x0000ABCD, 0}, {0, 0, 0, 0xFFFFFFFF}, "000000000000ABCD-FFFFFFFF00000000"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> asked;
    const CpuIdQuery cpu = [&](std::uint32_t leaf) {
      asked.push_back(leaf);
      return leaf == 1 ? c.leaf1 : leaf == 3 ? c.leaf3 : CpuIdRegisters{0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE};
    };
    EXPECT_EQ(CpuIdText(cpu), c.text);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{1, 3}));
  }
}

}  // namespace
