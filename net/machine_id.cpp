#include "net/machine_id.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <winternl.h>

#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

#include <cstring>
#include <vector>

#include "net/smbios.h"
#include "sys/text/conversion.h"

namespace {

// ---- SMBIOS through the firmware-table function (Vista, Server 2003 SP1 and later)

using GetSystemFirmwareTableFn = UINT(WINAPI*)(DWORD, DWORD, PVOID, DWORD);

std::string UuidFromFirmwareTable() {
  auto getTable = reinterpret_cast<GetSystemFirmwareTableFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemFirmwareTable")));
  if (!getTable) return std::string();
  const DWORD kRawSmbios = 0x52534D42;  // 'RSMB'
  UINT size = getTable(kRawSmbios, 0, nullptr, 0);
  if (size == 0) return std::string();
  std::vector<std::uint8_t> data(size);
  UINT got = getTable(kRawSmbios, 0, data.data(), size);
  if (got == 0 || got > size) return std::string();
  return SmbiosUuidOfRawData(data.data(), got);
}

// ---- SMBIOS through the physical memory section (Windows 2000 and XP)

using NtOpenSectionFn = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES);
using NtMapViewOfSectionFn = LONG(NTAPI*)(HANDLE, HANDLE, PVOID*, ULONG_PTR, SIZE_T, PLARGE_INTEGER, PSIZE_T,
                                          DWORD, ULONG, ULONG);
using NtUnmapViewOfSectionFn = LONG(NTAPI*)(HANDLE, PVOID);
using RtlInitUnicodeStringFn = VOID(NTAPI*)(PUNICODE_STRING, PCWSTR);
using NtCloseFn = LONG(NTAPI*)(HANDLE);

// The cast is unchecked, so Fn must match the real signature and calling convention. The result is
// null when ntdll has no such export.
template <typename Fn>
Fn NtdllFunction(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// Copies `length` bytes of physical memory starting at `address`; empty on
// any failure.
std::vector<std::uint8_t> CopyPhysicalMemory(std::uint32_t address, std::uint32_t length) {
  auto openSection = NtdllFunction<NtOpenSectionFn>("NtOpenSection");
  auto mapView = NtdllFunction<NtMapViewOfSectionFn>("NtMapViewOfSection");
  auto unmapView = NtdllFunction<NtUnmapViewOfSectionFn>("NtUnmapViewOfSection");
  auto initString = NtdllFunction<RtlInitUnicodeStringFn>("RtlInitUnicodeString");
  auto closeHandle = NtdllFunction<NtCloseFn>("NtClose");
  // Everything is resolved before the section is opened, so this return has nothing to release.
  if (!openSection || !mapView || !unmapView || !initString || !closeHandle || length == 0) return {};

  UNICODE_STRING name;
  initString(&name, L"\\device\\physicalmemory");
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  HANDLE section = nullptr;
  // These functions return an NTSTATUS, where negative values are failures.
  if (openSection(&section, SECTION_MAP_READ, &attributes) < 0) return {};

  std::vector<std::uint8_t> copy;
  PVOID view = nullptr;
  LARGE_INTEGER start;
  start.QuadPart = address;
  // Adds the offset within the 4 KB page: for address 0xF1234 and length 0x100 the view must span
  // 0x234 + 0x100 = 0x334 bytes.
  SIZE_T viewSize = length + (address % 0x1000);
  const DWORD kViewShare = 1;
  // The system moves `start` down to its mapping granularity and says so.
  if (mapView(section, GetCurrentProcess(), &view, 0, viewSize, &start, &viewSize, kViewShare, 0, PAGE_READONLY) >=
      0) {
    // If 0xF1234 was asked for and `start` comes back as 0xF0000, the wanted bytes begin 0x1234
    // into the view.
    std::size_t skip = static_cast<std::size_t>(address - start.QuadPart);
    // viewSize now holds the size really mapped. A view that is too short leaves the copy empty,
    // and the bytes must be copied before unmapping ends the view.
    if (skip + length <= viewSize) {
      const auto* bytes = static_cast<const std::uint8_t*>(view) + skip;
      copy.assign(bytes, bytes + length);
    }
    unmapView(GetCurrentProcess(), view);
  }
  closeHandle(section);
  return copy;
}

std::string UuidFromPhysicalMemory() {
  // First the 64 KB from 0xF0000 to 0xFFFFF are searched for the entry point; its address and
  // length then drive a second copy, that of the table itself.
  std::vector<std::uint8_t> bios = CopyPhysicalMemory(0xF0000, 0x10000);
  SmbiosTableLocation location;
  if (bios.empty() || !FindSmbiosEntryPoint(bios.data(), bios.size(), location)) return std::string();
  std::vector<std::uint8_t> table = CopyPhysicalMemory(location.address, location.length);
  if (table.empty()) return std::string();
  return FindSmbiosUuidText(table.data(), table.size(), location.count);
}

}  // namespace

std::string ReadSmbiosUuid() {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return std::string();
  // Version 5.2 and those from 6.0 on use the firmware table; 5.0 and 5.1 go through physical
  // memory.
  if (version.dwMajorVersion >= 6 || version.dwMinorVersion >= 2) return UuidFromFirmwareTable();
  return UuidFromPhysicalMemory();
}

CpuIdRegisters ExecuteCpuId(std::uint32_t leaf) {
  unsigned values[4] = {};  // EAX, EBX, ECX, EDX
#if defined(_MSC_VER)
  int registers[4];
  __cpuidex(registers, static_cast<int>(leaf), 0);
  for (int i = 0; i < 4; ++i) values[i] = static_cast<unsigned>(registers[i]);
#else
  __cpuid_count(leaf, 0, values[0], values[1], values[2], values[3]);
#endif
  CpuIdRegisters result;
  result.eax = values[0];
  result.ebx = values[1];
  result.ecx = values[2];
  result.edx = values[3];
  return result;
}

std::uint32_t SystemVolumeSerial() {
  DWORD serial = 0;
  if (!GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) serial = 0;
  return serial;
}

std::vector<AdapterEntry> ListNetworkAdapters() {
  ULONG size = 648;
  std::vector<std::uint8_t> buffer(size);
  ULONG result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
  if (result == ERROR_BUFFER_OVERFLOW) {
    buffer.assign(size, 0);
    result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
  }
  std::vector<AdapterEntry> adapters;
  if (result != ERROR_SUCCESS) return adapters;
  for (auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()); info; info = info->Next) {
    AdapterEntry entry;
    entry.index = info->Index;
    entry.type = info->Type;
    entry.description = info->Description;
    std::memcpy(entry.address.data(), info->Address, entry.address.size());
    adapters.push_back(entry);
  }
  return adapters;
}

MachineFacts ReadMachineFacts() {
  MachineFacts facts;
  facts.smbiosUuid = ReadSmbiosUuid();
  facts.cpuid = ExecuteCpuId;
  facts.adapters = ListNetworkAdapters();
  facts.volumeSerial = SystemVolumeSerial();
  return facts;
}

std::string GetCpuIdText() { return CpuIdText(ExecuteCpuId); }

std::string GetNetworkIdText() { return NetworkIdText(ListNetworkAdapters(), SystemVolumeSerial()); }

std::wstring GetMachineId() {
  // The hardware is asked once; a function-local static is also safe should
  // two threads ever ask at the same moment.
  static const std::wstring cached = [] {
    ConversionPool pool;
    return std::wstring(ToWide(MachineIdFromFacts(ReadMachineFacts()).c_str(), pool, CP_ACP));
  }();
  return cached;
}
