// The machine identifier as the system gives its parts. What is made of
// known parts is pinned in machine_id_text_test.cpp; here each answer the
// system gives is compared with the same answer asked for apart from the
// code under test, and the hash with Windows' own MD5.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <wincrypt.h>

#include <cpuid.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/machine_id.h"
#include "net/smbios.h"

namespace {

// MD5 through the system's cryptographic provider, as uppercase hex.
std::string SystemMd5Hex(const std::string& bytes) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return "no provider";
  std::string text = "no hash";
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
    BYTE digest[16];
    DWORD size = sizeof digest;
    if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == 16) {
      text.clear();
      char pair[3];
      for (BYTE b : digest) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
      }
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return text;
}

TEST(MachineId, IsTheMd5OfItsPartsAndStaysTheSame) {
  const std::wstring first = GetMachineId();
  EXPECT_EQ(GetMachineId(), first);
  const std::string narrow(first.begin(), first.end());
  EXPECT_EQ(narrow, SystemMd5Hex("30" + ReadSmbiosUuid() + GetCpuIdText() + GetNetworkIdText()));
}

TEST(MachineId, ProcessorPartIsEdxThenEcxOfLeavesOneAndThreeOfThisProcessor) {
  unsigned a1, b1, c1, d1, a3, b3, c3, d3;
  __cpuid_count(1, 0, a1, b1, c1, d1);
  __cpuid_count(3, 0, a3, b3, c3, d3);
  char expected[40];
  std::snprintf(expected, sizeof expected, "%08X%08X-%08X%08X", d1, c1, d3, c3);
  EXPECT_EQ(GetCpuIdText(), expected);

  // Each register in its place. (EBX of leaf 1 holds the number of the core
  // that ran the instruction, which may differ from one call to the next.)
  unsigned a0, b0, c0, d0;
  __cpuid_count(0, 0, a0, b0, c0, d0);
  const CpuIdRegisters leaf0 = ExecuteCpuId(0), leaf1 = ExecuteCpuId(1), leaf3 = ExecuteCpuId(3);
  EXPECT_EQ(std::vector<unsigned>({leaf0.eax, leaf0.ebx, leaf0.ecx, leaf0.edx}), std::vector<unsigned>({a0, b0, c0, d0}));
  EXPECT_EQ(std::vector<unsigned>({leaf1.eax, leaf1.ecx, leaf1.edx}), std::vector<unsigned>({a1, c1, d1}));
  EXPECT_EQ(std::vector<unsigned>({leaf3.eax, leaf3.ebx, leaf3.ecx, leaf3.edx}), std::vector<unsigned>({a3, b3, c3, d3}));
}

TEST(MachineId, AdaptersAreTheOnesTheSystemLists) {
  std::vector<std::uint8_t> buffer(64 * 1024);
  ULONG size = static_cast<ULONG>(buffer.size());
  std::vector<AdapterEntry> expected;
  if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size) == ERROR_SUCCESS) {
    for (auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()); info; info = info->Next) {
      AdapterEntry entry;
      entry.index = info->Index;
      entry.type = info->Type;
      entry.description = info->Description;
      for (int i = 0; i < 6; ++i) entry.address[i] = info->Address[i];
      expected.push_back(entry);
    }
  }
  const std::vector<AdapterEntry> listed = ListNetworkAdapters();
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].index, expected[i].index) << i;
    EXPECT_EQ(listed[i].type, expected[i].type) << i;
    EXPECT_EQ(listed[i].description, expected[i].description) << i;
    EXPECT_EQ(listed[i].address, expected[i].address) << i;
  }
  std::printf("%u adapters listed\n", static_cast<unsigned>(listed.size()));
}

TEST(MachineId, SmbiosPartIsTheUuidOfTheFirmwareTable) {
  using GetTable = UINT(WINAPI*)(DWORD, DWORD, PVOID, DWORD);
  auto getTable = reinterpret_cast<GetTable>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemFirmwareTable")));
  ASSERT_NE(getTable, nullptr) << "the firmware-table way is the one this system takes";
  std::vector<std::uint8_t> block(1 << 20);
  const UINT got = getTable(0x52534D42, 0, block.data(), static_cast<DWORD>(block.size()));
  ASSERT_GT(got, 0u);
  const std::string uuid = SmbiosUuidOfRawData(block.data(), got);
  EXPECT_EQ(ReadSmbiosUuid(), uuid);
  std::printf("firmware table of %u bytes, UUID \"%s\"\n", got, uuid.c_str());
}

}  // namespace
