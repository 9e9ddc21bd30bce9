#pragma once
// Walking SMBIOS structure tables (DMTF DSP0134) for the system UUID. Pure
// code over byte buffers, no Win32: the callers fetch the bytes.

#include <cstddef>
#include <cstdint>
#include <string>

// The raw block that the firmware-table function returns for 'RSMB': four
// bytes of version information, the 32-bit table length, then the table.
// Finds the table inside it; a length beyond the block is clipped to it.
bool FindTableInRawSmbiosData(const std::uint8_t* data, std::size_t size, const std::uint8_t*& table,
                              std::size_t& length);

// Number of structures in the table: each is its formatted part (length byte
// at offset 1) followed by its strings up to and including a double NUL.
std::size_t CountSmbiosStructures(const std::uint8_t* table, std::size_t length);

// The 16 UUID bytes of the first System Information structure (type 1) among
// at most `count` structures, as 35 characters "XXXXXXXX-XXXXXXXX-XXXXXXXX-
// XXXXXXXX" in stored byte order; empty when there is none. The walk stops at
// a structure that is malformed or runs past the end of the table.
std::string FindSmbiosUuidText(const std::uint8_t* table, std::size_t length, std::size_t count);

// The UUID text (as FindSmbiosUuidText) of the raw block that the
// firmware-table function returns, walking every structure in its table.
std::string SmbiosUuidOfRawData(const std::uint8_t* data, std::size_t size);

// Where an SMBIOS 2.x or legacy DMI entry point in the BIOS area (0xF0000,
// 64 KiB) says the structure table is.
struct SmbiosTableLocation {
  std::uint32_t address = 0;
  std::uint16_t length = 0;
  std::uint16_t count = 0;
};

// Scans the area in 16-byte steps for the first "_SM_" or "_DMI_" anchor and
// checks its checksums; the scan ends at the first anchor found.
bool FindSmbiosEntryPoint(const std::uint8_t* area, std::size_t size, SmbiosTableLocation& location);
