/*
 * Checks that the machine id is the MD5 text of "30" followed by three hardware parts in a fixed
 * order, and that these parts have their expected shapes on the machine running the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/machine_id.h"
#include "net/md5.h"

namespace {

// Empty text passes too, so the tests check lengths separately.
bool IsUpperHex(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

TEST(MachineId, IsStableAndMadeOfItsParts) {
  std::wstring first = GetMachineId();
  std::wstring second = GetMachineId();
  EXPECT_EQ(first, second);
  ASSERT_EQ(first.size(), 32u);
  std::string narrow(first.begin(), first.end());
  EXPECT_TRUE(IsUpperHex(narrow)) << narrow;

  std::string source = "30" + ReadSmbiosUuid() + GetCpuIdText() + GetNetworkIdText();
  EXPECT_EQ(narrow, Md5Hex(source.data(), source.size()));
}

TEST(MachineId, PartsHaveTheirFixedForms) {
  std::string uuid = ReadSmbiosUuid();
  // An empty UUID is accepted. Otherwise four groups of 8 and three dashes make 35 characters.
  if (!uuid.empty()) {
    ASSERT_EQ(uuid.size(), 35u) << uuid;
    for (std::size_t dash : {8u, 17u, 26u}) EXPECT_EQ(uuid[dash], '-') << uuid;
  }
  std::string cpu = GetCpuIdText();
  // Two groups of 16 digits and a dash make 33.
  ASSERT_EQ(cpu.size(), 33u) << cpu;
  EXPECT_EQ(cpu[16], '-');
  EXPECT_TRUE(IsUpperHex(cpu.substr(0, 16) + cpu.substr(17))) << cpu;
  EXPECT_NE(cpu.substr(0, 16), "0000000000000000") << "leaf 1 always has feature bits";

  std::string network = GetNetworkIdText();
  ASSERT_EQ(network.size(), 12u) << network;
  EXPECT_TRUE(IsUpperHex(network)) << network;
}

}  // namespace
