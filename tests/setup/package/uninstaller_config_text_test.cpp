// The uninstaller configuration's pure parts: encoded paths and the text.
#include <gtest/gtest.h>

#include <string>

#include "setup/package/uninstaller_config.h"
#include "sys/json/json_text.h"

namespace {

// An encoded path is the Base64 of its UTF-8 bytes, with both kinds of slash kept as they were.
// DecodePath reports a refusal by an empty string, so the caller cannot tell an empty text from a
// damaged one.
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
  // The entry 7 is not text and is dropped from the list. The final newline is accepted, while
  // other text after the object, as in the loop below, is refused.
  EXPECT_TRUE(ParseUninstallerConfigText("{\"files\":[\"QzpcUA==\",7],\"mode\":0,\"setup\":{\"root\":\"QzpcUA==\"}}\n",
                                         config));
  EXPECT_EQ(ConfigInstallFolder(config), L"C:\\P");
  EXPECT_EQ(ConfigPathList(config, "files"), std::vector<std::wstring>{L"C:\\P"});
  for (const char* text : {"[1]", "{\"mode\":0} x", "", "null"}) {
    Json::Value other;
    EXPECT_FALSE(ParseUninstallerConfigText(text, other)) << text;
  }
}

// The text written into unins000.exe is built without a JSON value for
// every path; it must be the writer's text of the whole configuration.
TEST(UninstallerConfigText, IsTheWritersTextOfTheWholeConfiguration) {
  struct Case {
    const char* what;
    const char* package;
    std::vector<std::wstring> folders;  // entries of directory entries; "+" notes a containing folder
    std::vector<std::wstring> files;
    std::vector<std::wstring> parents = {};  // made above the installation folder
  } cases[] = {
      {"nothing installed", "{\"mode\":1}", {}, {}},
      {"folders made above the installation folder", "{\"mode\":1}", {L"+C:\\G\\O\\P"}, {L"C:\\G\\O\\P\\x"},
       {L"C:\\G\\O", L"C:\\G"}},
      {"files and folders, the last folder only noted", "{\"mode\":1,\"channel\":30001}",
       {L"C:\\P\\a", L"C:\\P\\a\\b", L"+C:\\P"}, {L"C:\\P\\a\\x.dll", L"C:\\P\\a/b/y.txt", L"C:\\P\\z"}},
      {"shortcuts that spell the lists' keys, clean-up commands",
       "{\"mode\":1,\"shortcut\":{\"desktop\":[{\"file\":\"\\\"files\\\":[]\",\"name\":\"folders\"}]},"
       "\"uninstrun\":[\"clean.exe \\\"folders\\\":[]\"]}",
       {L"C:\\P\\\x6570\x636E"}, {L"C:\\P\\\x6570\x636E\\\x6E38\x620F.dat"}},
      {"a path with a NUL ends there", "{\"mode\":1}", {}, {std::wstring(L"C:\\P\\a\0b", 9)}},
  };
  for (const Case& c : cases) {
    InstallManifest manifest;
    for (const std::wstring& folder : c.folders) {
      if (folder[0] == L'+') {
        manifest.NoteContainingFolder(folder.substr(1));
      } else {
        manifest.AddFolder(folder);
      }
    }
    for (const std::wstring& file : c.files) manifest.AddFile(file);
    manifest.SetCreatedParents(c.parents);
    Json::Value package;
    ASSERT_TRUE(ParseJson(c.package, package)) << c.what;
    const PackageConfig config = ReadPackageConfig(package);
    const std::string expected = WriteCompactJson(BuildUninstallerConfig(manifest, config, L"C:\\P", 28012));
    EXPECT_EQ(UninstallerConfigText(manifest, config, L"C:\\P", 28012), expected) << c.what;
    std::string appended = "head";
    AppendUninstallerConfigText(appended, manifest, config, L"C:\\P", 28012);
    EXPECT_EQ(appended, "head" + expected) << c.what;
    EXPECT_LE(expected.size(), UninstallerConfigTextBound(manifest)) << c.what;
    // Read back apart from "folders", and only where there are any.
    Json::Value written;
    ASSERT_TRUE(ParseUninstallerConfigText(expected, written)) << c.what;
    EXPECT_EQ(ConfigPathList(written, kCreatedParentsKey), c.parents) << c.what;
    EXPECT_EQ(written.isMember(kCreatedParentsKey), !c.parents.empty()) << c.what;
  }
}

}  // namespace
