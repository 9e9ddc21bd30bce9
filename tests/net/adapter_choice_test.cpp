/*
 * Checks which network adapter supplies the six-byte address, and that the volume serial takes its
 * place when there is no adapter. Each case passes a list of made-up adapters through
 * ChooseAdapterAddress and compares the twelve hex digits from FormatAdapterAddress, so choice and
 * formatting are tested together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/adapter_choice.h"

namespace {

AdapterEntry Adapter(std::uint32_t index, std::uint32_t type, const char* description, std::uint8_t last) {
  AdapterEntry entry;
  entry.index = index;
  entry.type = type;
  entry.description = description;
  // Only the last byte varies, so the end of the expected text names the chosen adapter: 0x09
  // gives 001A2B3C4D09.
  entry.address = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
  return entry;
}

const std::uint32_t kEthernet = 6, kWireless = 71, kLoopback = 24, kPpp = 23;
// The form that serial 0x12345678 takes: lowest byte first, then two zero bytes.
const AdapterAddress kVolumeSerial = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00};

TEST(AdapterChoice, RanksWiredThenWirelessThenOthersByIndex) {
  const struct {
    const char* name;
    std::vector<AdapterEntry> adapters;
    const char* text;
  } cases[] = {
      {"wired beats wireless whatever the index",
       {Adapter(2, kWireless, "Orvell WLAN", 0x02), Adapter(9, kEthernet, "Orvell GbE", 0x09)}, "001A2B3C4D09"},
      {"lowest index among wired",
       {Adapter(7, kEthernet, "NIC B", 0x07), Adapter(3, kEthernet, "NIC A", 0x03),
        Adapter(5, kEthernet, "NIC C", 0x05)},
       "001A2B3C4D03"},
      {"wireless beats others", {Adapter(1, kPpp, "Dial-up", 0x01), Adapter(4, kWireless, "WLAN", 0x04)},
       "001A2B3C4D04"},
      {"a Bluetooth Ethernet adapter counts as other",
       {Adapter(1, kEthernet, "Bluetooth Device (Personal Area Network)", 0x01), Adapter(8, kWireless, "WLAN", 0x08)},
       "001A2B3C4D08"},
      {"only a Bluetooth adapter", {Adapter(6, kEthernet, "Bluetooth PAN", 0x06)}, "001A2B3C4D06"},
      {"lowest index among others", {Adapter(12, kLoopback, "Loopback", 0x0C), Adapter(11, kPpp, "PPP", 0x0B)},
       "001A2B3C4D0B"},
      {"no adapters: the volume serial, little-endian, then zeros", {}, "785634120000"},
  };
  // The Bluetooth adapter has the wired type 6, so only its description can make it lose to the
  // wireless one.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatAdapterAddress(ChooseAdapterAddress(c.adapters, kVolumeSerial)), c.text) << c.name;
  }
}

TEST(AdapterChoice, WithoutAdaptersTheVolumeSerialStandsInLittleEndian) {
  const struct {
    std::uint32_t serial;
    const char* text;
  } cases[] = {
      {0x12345678, "785634120000"},
      {0xA1B2C3D4, "D4C3B2A10000"},
      {0, "000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatAdapterAddress(ChooseAdapterAddress({}, VolumeSerialAddress(c.serial))), c.text) << c.text;
  }
}

}  // namespace
