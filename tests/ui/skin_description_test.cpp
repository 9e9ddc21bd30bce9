// The skin description without Win32: lookup by path and blobs by section.
#include <gtest/gtest.h>

#include <string>

#include "ui/skin/skin_description.h"

namespace {

// Slashes split a path wherever they occur, so the key "a/b" cannot be reached, and arrays are not
// entered by index. An empty or null path returns the start node itself.
TEST(SkinDescription, FindsNodesByPathSkippingEmptyComponents) {
  Json::Value description;
  ParseSkinDescription("{\"cfg\":{\"win\":{\"size\":[500,300],\"a/b\":1}}}", description);
  const Json::Value* cfg = SkinMember(&description, "cfg");
  ASSERT_TRUE(cfg);
  struct Case {
    const char* path;
    bool found;
  } cases[] = {{"win/size", true}, {"/win//size/", true}, {"", true}, {"win/size/0", false},
               {"win/missing", false}, {"win/a/b", false}};
  for (const Case& c : cases) EXPECT_EQ(FindSkinNode(cfg, c.path) != nullptr, c.found) << c.path;
  EXPECT_EQ(FindSkinNode(nullptr, "win"), nullptr);
  EXPECT_EQ(FindSkinNode(cfg, nullptr), cfg);
}

// The id "3" matches blob 3 although it is a string. Id 9 has no blob and blob 4 has no listing,
// so both are left out, and "bad" makes no section because it is not an array. Text after the
// closing brace does not spoil the parse.
TEST(SkinDescription, SortsBlobsIntoTheSectionsThatListThem) {
  Json::Value description;
  ParseSkinDescription(
      "{\"res\":{\"image\":[{\"id\":1},{\"id\":\"3\"},{\"id\":9}],\"font\":[{\"id\":2}],\"bad\":7}} trailing junk",
      description);
  const SkinSections sections = SortSkinBlobs(description, {{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}});
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections.at("image"), (std::map<int, std::string>{{1, "one"}, {3, "three"}}));
  EXPECT_EQ(sections.at("font"), (std::map<int, std::string>{{2, "two"}}));
}

}  // namespace
