#pragma once
// The machine identifier of the statistics reports: MD5 over the SMBIOS
// system UUID, a processor signature and a network adapter address, as 32
// uppercase hexadecimal digits. Computed once per process. This file asks
// the system; machine_id_text.h makes the identifier of the answers.

#include <cstdint>
#include <string>
#include <vector>

#include "net/machine_id_text.h"

std::wstring GetMachineId();

// The pieces it is made of (8-bit texts).
std::string ReadSmbiosUuid();     // may be empty
std::string GetCpuIdText();       // 33 characters
std::string GetNetworkIdText();   // 12 characters

// The system's answers themselves.
MachineFacts ReadMachineFacts();
CpuIdRegisters ExecuteCpuId(std::uint32_t leaf);
std::vector<AdapterEntry> ListNetworkAdapters();
std::uint32_t SystemVolumeSerial();
