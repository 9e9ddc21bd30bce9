/*
 * Compares number formatting helpers with fixed texts and with what the C library prints for the
 * same value and width.
 */
#include "sys/text/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace {

TEST(NumberText, DecimalTextOfEveryWidthAndSign) {
  EXPECT_EQ(DecimalText(0), L"0");
  EXPECT_EQ(DecimalText(7u), L"7");
  EXPECT_EQ(DecimalText(-1), L"-1");
  // The smallest value has no positive counterpart in its own type, so its digits cannot be had by
  // negating it there.
  EXPECT_EQ(DecimalText(INT_MIN), L"-2147483648");
  EXPECT_EQ(DecimalText(LLONG_MIN), L"-9223372036854775808");
  EXPECT_EQ(DecimalText(ULLONG_MAX), L"18446744073709551615");
  EXPECT_EQ(DecimalText(static_cast<uint32_t>(0xFFFFFFFFu)), L"4294967295");
  // long is a type of its own beside int and long long, even where it has the size of one of them.
  EXPECT_EQ(DecimalText(static_cast<long>(-5)), L"-5");
}

TEST(NumberText, MatchesTheFormattedOutputItStandsFor) {
  // The same text as the C library's %0*llu and %0*llX for a table of values
  // and widths: the run log, the registry values and JSON depend on it.
  const unsigned long long values[] = {0, 1, 9, 10, 99, 100, 255, 256, 2026, 65535, 4294967295ull, ULLONG_MAX};
  for (unsigned long long value : values) {
    // The width is a minimum, filled with zeros: 9 at width 3 gives "009", while 65535 at width 2
    // keeps all its digits.
    for (int width : {1, 2, 3, 4, 8}) {
      wchar_t expected[64];
      std::swprintf(expected, 64, L"%0*llu", width, value);
      EXPECT_EQ(UnsignedDecimalText(value, static_cast<size_t>(width)), expected) << value << " " << width;
      char narrow[64];
      std::snprintf(narrow, sizeof narrow, "%0*llu", width, value);
      EXPECT_EQ(UnsignedDecimalDigits(value, static_cast<size_t>(width)), narrow) << value << " " << width;
      std::swprintf(expected, 64, L"%0*llX", width, value);
      EXPECT_EQ(HexText(value, static_cast<size_t>(width)), expected) << value << " " << width;
      std::swprintf(expected, 64, L"%0*llx", width, value);
      // The last argument false asks for lower-case digits.
      EXPECT_EQ(HexText(value, static_cast<size_t>(width), false), expected) << value << " " << width;
    }
  }
}

}  // namespace
