// JSON text reading and writing: the configurations and the skin description
// come from files anyone can hand the installer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "sys/json/json_text.h"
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

TEST(JsonText, ReadsTheFormsTheConfigurationsMayUse) {
  const struct {
    const char* label;
    std::string text;
    bool ok;
    const char* compact;  // when ok
  } cases[] = {
      {"comments", "/* a */ {\"a\" : 1 // b\n}", true, "{\"a\":1}\n"},
      {"comma before the end", "{\"a\":[1,2,],}", true, "{\"a\":[1,2]}\n"},
      {"byte order mark", "\xEF\xBB\xBF[true]", true, "[true]\n"},
      {"later key wins", "{\"a\":1,\"a\":2}", true, "{\"a\":2}\n"},
      {"big integer becomes a double", "[18446744073709551616]", true, "[1.8446744073709552e+19]\n"},
      {"escapes", "[\"\\u00e9\\ud83d\\ude00\\t\\/\"]", true, "[\"\xC3\xA9\xF0\x9F\x98\x80\\t/\"]\n"},
      {"control bytes are escaped on writing", std::string("[\"\x01\"]"), true, "[\"\\u0001\"]\n"},
      {"lone sign", "[-]", true, "[0]\n"},
      {"single quotes", "['a']", false, nullptr},
      {"comment before a closing bracket", "[1,/**/]", false, nullptr},
      {"overflowing double", "[1e999]", false, nullptr},
      {"unterminated string", "[\"a]", false, nullptr},
      {"bad escape", "[\"\\x\"]", false, nullptr},
  };
  for (const auto& c : cases) {
    Json::Value value;
    EXPECT_EQ(ParseJson(c.text, value), c.ok) << c.label;
    if (c.ok && c.compact) EXPECT_EQ(WriteCompactJson(value), c.compact) << c.label;
  }
}

TEST(JsonText, NestingBeyondAThousandLevelsIsRefusedWithoutThrowing) {
  const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  Json::Value value;
  EXPECT_TRUE(ParseJson(nested(1000), value));
  EXPECT_FALSE(ParseJson(nested(1001), value));
  Json::Value skin;
  EXPECT_FALSE(ParseJsonPrefix(nested(5000), skin));
}

TEST(JsonText, ThePrefixReadingKeepsWhatCameBeforeAnError) {
  Json::Value value;
  EXPECT_FALSE(ParseJsonPrefix("{\"a\":1,\"b\":[2,", value));
  EXPECT_EQ(WriteCompactJson(value), "{\"a\":1,\"b\":[2,null]}\n");
  EXPECT_TRUE(ParseJsonPrefix("{\"a\":1} trailing", value));
}

}  // namespace
