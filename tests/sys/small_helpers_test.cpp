#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/base/unique_handle.h"
#include "sys/system/os_version.h"
#include "sys/system/resource_bytes.h"
#include "sys/text/string_split.h"
#include "sys/text/text_trim.h"

namespace {

TEST(StringSplit, KeepsInnerEmptyPiecesButNoEmptyRest) {
  using List = std::vector<std::string>;
  const struct {
    std::string text;
    List pieces;
  } cases[] = {
      {"a;b;c", {"a", "b", "c"}}, {"a;;b", {"a", "", "b"}}, {"a;b;", {"a", "b"}}, {";a", {"", "a"}},
      {";", {""}},                {";;", {"", ""}},         {"", {}},            {"abc", {"abc"}},
  };
  for (const auto& c : cases) {
    List pieces = {"stale"};
    SplitString(c.text, ';', pieces);
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

TEST(TextTrim, RemovesWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(TrimWhiteSpace(L" \t C:\\a b \r\n"), L"C:\\a b");
  EXPECT_EQ(TrimWhiteSpace(L"   "), L"");
  EXPECT_EQ(TrimWhiteSpace(L"x"), L"x");
}

TEST(ResourceBytes, ReturnsTheRawBytes) {
  std::string bytes = "stale";
  ASSERT_TRUE(LoadResourceBytes(nullptr, L"CORVANEBLOB", 7, bytes));
  EXPECT_EQ(bytes, std::string("ab\0cd", 5));
  EXPECT_FALSE(LoadResourceBytes(nullptr, L"CORVANEBLOB", 8, bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(LoadResourceBytes(nullptr, L"NOSUCHTYPE", 7, bytes));
}

TEST(OsVersion, FollowsTheReportedVersion) {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_TRUE(IsNt6OrLater());  // every Windows this runs on is Vista or later
  EXPECT_EQ(IsWindows10(), info.dwMajorVersion == 10);
}

}  // namespace
