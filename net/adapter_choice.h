#pragma once
// Which network adapter address stands for the machine. Pure code, no Win32:
// the caller lists the adapters.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using AdapterAddress = std::array<std::uint8_t, 6>;

struct AdapterEntry {
  std::uint32_t index = 0;       // the system's adapter index
  std::uint32_t type = 0;        // MIB_IF_TYPE_ETHERNET (6), IF_TYPE_IEEE80211 (71), ...
  std::string description;
  AdapterAddress address = {};   // the first 6 bytes of the hardware address
};

// Wired Ethernet (not Bluetooth) first, then wireless, then anything else;
// within a group the lowest adapter index wins. Without adapters the
// fallback stays.
AdapterAddress ChooseAdapterAddress(const std::vector<AdapterEntry>& adapters, const AdapterAddress& fallback);

// What stands for the adapter address on a machine without adapters: the
// system volume's serial number in its four little-endian bytes, then two
// zero bytes.
AdapterAddress VolumeSerialAddress(std::uint32_t serial);

// "%02X" for each of the six bytes.
std::string FormatAdapterAddress(const AdapterAddress& address);
