/*
 * Chooses one adapter in a single pass that keeps a pointer to the best entry so far, comparing
 * the group first and the index second, so the order of the list matters only between entries
 * equal in both.
 */
#include "net/adapter_choice.h"

#include <cstdio>

namespace {

const std::uint32_t kEthernetType = 6;
const std::uint32_t kWirelessType = 71;

int GroupOf(const AdapterEntry& adapter) {
  // An Ethernet adapter described as "Bluetooth" falls through to group 2, behind wireless.
  if (adapter.type == kEthernetType && adapter.description.find("Bluetooth") == std::string::npos) return 0;
  if (adapter.type == kWirelessType) return 1;
  return 2;
}

}  // namespace

AdapterAddress ChooseAdapterAddress(const std::vector<AdapterEntry>& adapters, const AdapterAddress& fallback) {
  const AdapterEntry* best = nullptr;
  for (const AdapterEntry& adapter : adapters) {
    if (!best || GroupOf(adapter) < GroupOf(*best) ||
        (GroupOf(adapter) == GroupOf(*best) && adapter.index < best->index)) {
      best = &adapter;
    }
  }
  return best ? best->address : fallback;
}

AdapterAddress VolumeSerialAddress(std::uint32_t serial) {
  AdapterAddress bytes = {};
  // 0x12345678 becomes 78 56 34 12 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(serial >> (8 * i));
  return bytes;
}

std::string FormatAdapterAddress(const AdapterAddress& a) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}
