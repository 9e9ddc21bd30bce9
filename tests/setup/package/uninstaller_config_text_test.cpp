// The uninstaller configuration's pure parts: encoded paths and the text.
#include <gtest/gtest.h>

#include <string>

#include "setup/package/uninstaller_config.h"

namespace {

TEST(UninstallerConfigText, EncodedPathsRoundTripAndRefuseWhatIsNotAPath) {
  const std::wstring path = L"C:\\P\\\x6570\x636E/\x6E38\x620F.dat";
  EXPECT_EQ(EncodePath(path), "QzpcUFzmlbDmja4v5ri45oiPLmRhdA==");
  EXPECT_EQ(DecodePath("QzpcUFzmlbDmja4v5ri45oiPLmRhdA=="), path);
  struct Case {
    const char* what;
    const char* text;
  } refused[] = {{"not Base64", "C:\\P"}, {"non-canonical Base64", "QzpcUB=="}, {"not UTF-8", "wK8="},
                 {"a NUL inside", "QQBC"}, {"empty", ""}};
  for (const Case& c : refused) EXPECT_EQ(DecodePath(c.text), L"") << c.what;
}

TEST(UninstallerConfigText, ReadsOnlyAJsonObject) {
  Json::Value config;
  EXPECT_TRUE(ParseUninstallerConfigText("{\"files\":[\"QzpcUA==\",7],\"mode\":0,\"setup\":{\"root\":\"QzpcUA==\"}}\n",
                                         config));
  EXPECT_EQ(ConfigInstallFolder(config), L"C:\\P");
  EXPECT_EQ(ConfigPathList(config, "files"), std::vector<std::wstring>{L"C:\\P"});
  for (const char* text : {"[1]", "{\"mode\":0} x", "", "null"}) {
    Json::Value other;
    EXPECT_FALSE(ParseUninstallerConfigText(text, other)) << text;
  }
}

}  // namespace
