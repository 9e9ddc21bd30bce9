// The value class's number texts as the installer builds them: without
// jsoncpp's writer (sys/json/json_value_text.cpp is linked into this program as
// into the installer), the same texts as jsoncpp's.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdint>
#include <limits>
#include <string>

#include "sys/json/json_text.h"

namespace {

TEST(JsonValueText, NumbersReadAsStringsAsJsoncppWritesThem) {
  const struct {
    const char* label;
    Json::Value value;
    const char* text;
  } cases[] = {
      {"zero", Json::Value(0), "0"},
      {"negative", Json::Value(-30001), "-30001"},
      {"smallest 64-bit", Json::Value(std::numeric_limits<Json::Int64>::min()), "-9223372036854775808"},
      {"largest unsigned", Json::Value(std::numeric_limits<Json::UInt64>::max()), "18446744073709551615"},
      {"whole double keeps a point", Json::Value(2.0), "2.0"},
      {"17 significant digits", Json::Value(0.1), "0.10000000000000001"},
      {"exponent", Json::Value(1e300), "1.0000000000000001e+300"},
      {"negative zero", Json::Value(-0.0), "-0.0"},
      {"infinity", Json::Value(std::numeric_limits<double>::infinity()), "1e+9999"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.asString(), c.text) << c.label;
}

TEST(JsonValueText, StyledTextIsTheCompactText) {
  Json::Value value;
  ASSERT_TRUE(ParseJson("{\"b\":[1,2.5,\"\\u00e9\"],\"a\":null}", value));
  EXPECT_EQ(value.toStyledString(), "{\"a\":null,\"b\":[1,2.5,\"\xC3\xA9\"]}\n");
  EXPECT_EQ(WriteCompactJson(value), value.toStyledString());
}

}  // namespace
