/*
 * Checks two small helpers: trimming takes blanks, tabs and line ends off both ends of a text but
 * keeps those inside, and the version queries agree with what GetVersionExW reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/base/unique_handle.h"
#include "sys/system/os_version.h"
#include "sys/text/text_trim.h"

namespace {

TEST(TextTrim, RemovesWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(TrimWhiteSpace(L" \t C:\\a b \r\n"), L"C:\\a b");
  EXPECT_EQ(TrimWhiteSpace(L"   "), L"");
  EXPECT_EQ(TrimWhiteSpace(L"x"), L"x");
}

TEST(OsVersion, FollowsTheReportedVersion) {
  OSVERSIONINFOW info = {};
  // GetVersionExW fails unless the size is filled in first.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_TRUE(IsNt6OrLater());  // every Windows this runs on is Vista or later
  EXPECT_EQ(IsWindows10(), info.dwMajorVersion == 10);
}

}  // namespace
