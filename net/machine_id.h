#pragma once
// The machine identifier of the statistics reports: MD5 over the SMBIOS
// system UUID, a processor signature and a network adapter address, as 32
// uppercase hexadecimal digits. Computed once per process.

#include <string>

std::wstring GetMachineId();

// The pieces it is made of (8-bit texts).
std::string ReadSmbiosUuid();     // may be empty
std::string GetCpuIdText();       // 33 characters
std::string GetNetworkIdText();   // 12 characters
