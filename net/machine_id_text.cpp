#include "net/machine_id_text.h"

#include <cstdio>

#include "net/md5.h"

std::string CpuIdText(const CpuIdQuery& cpuid) {
  const CpuIdRegisters signature = cpuid(1);
  const CpuIdRegisters serial = cpuid(3);
  char text[40];
  std::snprintf(text, sizeof text, "%08X%08X-%08X%08X", static_cast<unsigned>(signature.edx),
                static_cast<unsigned>(signature.ecx), static_cast<unsigned>(serial.edx),
                static_cast<unsigned>(serial.ecx));
  return text;
}

std::string NetworkIdText(const std::vector<AdapterEntry>& adapters, std::uint32_t volumeSerial) {
  return FormatAdapterAddress(ChooseAdapterAddress(adapters, VolumeSerialAddress(volumeSerial)));
}

std::string MachineIdSource(const MachineFacts& facts) {
  return "30" + facts.smbiosUuid + CpuIdText(facts.cpuid) + NetworkIdText(facts.adapters, facts.volumeSerial);
}

std::string MachineIdFromFacts(const MachineFacts& facts) {
  const std::string source = MachineIdSource(facts);
  return Md5Hex(source.data(), source.size());
}
