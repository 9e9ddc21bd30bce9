/*
 * Reads version strings from this test program, from a test module and from files without a
 * version block. The reader puts the strings it finds into a map that the caller owns, and its
 * result tells whether there was a block to read.
 */
#include <gtest/gtest.h>

#include <string>

#include "sys/files/known_folders.h"
#include "sys/system/version_info.h"
#include "tests/common/test_support.h"

namespace {

TEST(VersionInfo, ReadsEveryStringOfTheFirstTranslation) {
  // This test program carries a Chinese (0804) version block with "PrivateBuild".
  VersionStrings strings;
  ASSERT_TRUE(GetFileVersionStrings(GetModulePath(), strings));
  // The whole map is compared, so a string too many fails the test just like a missing or
  // different one.
  const VersionStrings expected = {
      {L"Comments", L"Test program with a version block"},
      {L"CompanyName", L"Orvell"},
      {L"FileDescription", L"System helper tests"},
      {L"FileVersion", L"1.0.3.9"},
      {L"InternalName", L"sys_helpers_test"},
      {L"LegalCopyright", L"(C) Orvell"},
      {L"OriginalFilename", L"sys_helpers_test.exe"},
      {L"ProductName", L"ZanticGC"},
      {L"ProductVersion", L"1.0.3"},
      {L"PrivateBuild", L"1039"},
  };
  EXPECT_EQ(strings, expected);  // no "LegalTrademarks" or "SpecialBuild": not in the block
}

TEST(VersionInfo, NamesWithoutAStringAreLeftOut) {
  // The test module has an English (0409) block without "PrivateBuild".
  VersionStrings strings = {{L"Earlier", L"kept"}};
  ASSERT_TRUE(GetFileVersionStrings(testing_support::TestProgramFolder() + L"\\corvane_test_module.dll", strings));
  // Asked with count, because operator[] would insert an empty entry for a missing name and spoil
  // the size checked below.
  EXPECT_EQ(strings.count(L"PrivateBuild"), 0u);
  EXPECT_EQ(strings[L"FileVersion"], L"2.5.0.17");
  EXPECT_EQ(strings[L"CompanyName"], L"Orvell");
  EXPECT_EQ(strings[L"Earlier"], L"kept");
  // Four strings from the block and the one entry from before.
  EXPECT_EQ(strings.size(), 5u);
}

TEST(VersionInfo, FilesWithoutVersionBlockGiveFalse) {
  testing_support::TempFolder temp;
  ASSERT_TRUE(testing_support::WriteFileBytes(temp.Join(L"plain.txt"), "no version here"));
  VersionStrings strings;
  EXPECT_FALSE(GetFileVersionStrings(temp.Join(L"plain.txt"), strings));
  EXPECT_FALSE(GetFileVersionStrings(temp.Join(L"missing.exe"), strings));
  EXPECT_FALSE(GetFileVersionStrings(testing_support::TestProgramFolder() + L"\\corvane_test_helper.exe", strings));
  EXPECT_TRUE(strings.empty());
}

}  // namespace
