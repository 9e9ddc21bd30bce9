// JSON text reading and writing: the configurations and the skin description
// come from files anyone can hand the installer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "sys/json_text.h"
#include "ui/skin/skin_description.h"

namespace {

// A broken text whose lines end in bare carriage returns, cut at the end of
// a buffer with nothing after it: formatting the reader's error message used
// to read past the end (found by fuzzing the package configuration reader).
const char kCarriageReturnsToTheEnd[] =
    "{\"{\r\r\r\r\r\r\r\r\r\r\rchannel\":30001,\"lastrun\":\r\r\r";

TEST(JsonText, BrokenTextsEndingInCarriageReturnsAreRefusedWithinTheirBytes) {
  const std::string_view text(kCarriageReturnsToTheEnd, sizeof kCarriageReturnsToTheEnd - 1);
  // An exact-size copy on the heap, so that a read past the end is caught by
  // the address sanitizer of the native build.
  std::unique_ptr<char[]> exact(new char[text.size()]);
  std::copy(text.begin(), text.end(), exact.get());
  Json::Value value;
  EXPECT_FALSE(ParseJson(std::string_view(exact.get(), text.size()), value));
  Json::Value skin;
  ParseSkinDescription(std::string_view(exact.get(), text.size()), skin);
  EXPECT_FALSE(skin.isObject() && skin.isMember("channel"));
}

TEST(JsonText, ReadsExactlyTheGivenBytesAndWritesCompactSortedText) {
  const std::string text = "{\"mode\":1,\"channel\":30077}trailing";
  Json::Value value;
  EXPECT_FALSE(ParseJson(text, value)) << "text after the value is refused";
  ASSERT_TRUE(ParseJson(std::string_view(text.data(), text.find('}') + 1), value));
  EXPECT_EQ(WriteCompactJson(value), "{\"channel\":30077,\"mode\":1}\n");
}

}  // namespace
