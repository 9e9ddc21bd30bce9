#pragma once
// The machine identifier from what the system says about the machine: the
// answers go in, the 32 hexadecimal digits come out. Pure code, no Win32:
// machine_id.cpp asks the system and hands the answers in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/adapter_choice.h"

// The registers that CPUID leaves in one leaf (sub-leaf 0).
struct CpuIdRegisters {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Executes CPUID for a leaf.
using CpuIdQuery = std::function<CpuIdRegisters(std::uint32_t leaf)>;

struct MachineFacts {
  std::string smbiosUuid;                 // the SMBIOS UUID text (smbios.h), or empty
  CpuIdQuery cpuid;
  std::vector<AdapterEntry> adapters;     // as the system lists them
  std::uint32_t volumeSerial = 0;         // of "C:\", 0 when unknown
};

// "%08X%08X" of EDX and ECX of leaf 1, then "-%08X%08X" of EDX and ECX of
// leaf 3: 33 characters.
std::string CpuIdText(const CpuIdQuery& cpuid);

// The address of the adapter that stands for the machine (ChooseAdapterAddress),
// the volume serial's bytes without adapters: 12 characters.
std::string NetworkIdText(const std::vector<AdapterEntry>& adapters, std::uint32_t volumeSerial);

// What is hashed: "30", the UUID text, the CPU text and the network text,
// without separators.
std::string MachineIdSource(const MachineFacts& facts);

// The MD5 of the source as 32 uppercase hexadecimal digits.
std::string MachineIdFromFacts(const MachineFacts& facts);
