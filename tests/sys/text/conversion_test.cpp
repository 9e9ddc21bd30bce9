/*
 * Tests Base64 and code page conversions whose results are kept in a ConversionPool. A returned
 * pointer stays valid until the pool is cleared, which lets calls be nested, and the pool's size
 * shows whether a call stored anything. Null, empty or refused input gives an empty string that
 * takes no place in the pool.
 */
#include <gtest/gtest.h>

#include <string>

#include "sys/text/base64.h"
#include "sys/text/conversion.h"

namespace {

struct Base64Case {
  const char* bytes;
  // Three bytes become four characters and a shorter rest is padded: "fo" has 2 bytes, which give
  // "Zm8" and one "=".
  const char* text;
};

// RFC 4648, section 10, and a few with the characters "+" and "/".
const Base64Case kBase64Cases[] = {
    {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},   {"foobar", "Zm9vYmFy"},
    {"\xfb\xff", "+/8="},  {"\xff\xff\xfe", "///+"}, {"C:\\Program Files\\x", "QzpcUHJvZ3JhbSBGaWxlc1x4"},
};

TEST(Base64, EncodesAndDecodesKnownVectors) {
  for (const auto& c : kBase64Cases) {
    ConversionPool pool;
    EXPECT_STREQ(Base64Encode(pool, c.bytes), c.text) << c.bytes;
    EXPECT_STREQ(Base64Decode(c.text, pool), c.bytes) << c.text;
    EXPECT_EQ(pool.size(), 2u);
  }
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::string all;
  // The counter is an int because an unsigned char would wrap to 0 before reaching 256.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string back;
  // Uses the std::string functions, since the bytes include 0, where the pool's encoder would
  // stop.
  ASSERT_TRUE(DecodeBase64(EncodeBase64(all), back));
  EXPECT_EQ(back, all);
}

TEST(Base64, EmptyInputGivesStaticEmptyStringOutsideThePool) {
  ConversionPool pool;
  const char* encoded = Base64Encode(pool, "");
  const char* decoded = Base64Decode("", pool);
  EXPECT_STREQ(encoded, "");
  EXPECT_STREQ(decoded, "");
  EXPECT_EQ(Base64Encode(pool, nullptr), encoded);
  EXPECT_EQ(decoded, encoded);  // one static empty string
  EXPECT_EQ(pool.size(), 0u);
}

TEST(Base64, EncoderStopsAtTheFirstNul) {
  ConversionPool pool;
  const char bytes[] = {'a', 'b', '\0', 'c', 'd', '\0'};
  EXPECT_STREQ(Base64Encode(pool, bytes), "YWI=");
}

TEST(Base64, DecoderRefusesNonCanonicalText) {
  // Covers wrong lengths, blanks and line ends, padding that is misplaced or too long, and a
  // character outside the alphabet.
  const char* bad[] = {"Zg=", "Zg", "Zm9v\n", "Zm 9v", "Zm9v====", "=Zm9", "Zg=a", "Zm9*", "Zm=v"};
  for (const char* text : bad) {
    ConversionPool pool;
    EXPECT_STREQ(Base64Decode(text, pool), "") << text;
    EXPECT_EQ(pool.size(), 0u) << text;
  }
}

TEST(Conversion, NullInputsGiveStaticEmptyStrings) {
  ConversionPool pool;
  const wchar_t* wide = ToWide(nullptr, pool, CP_UTF8);
  const char* narrow = ToNarrow(nullptr, pool, CP_UTF8);
  EXPECT_STREQ(wide, L"");
  EXPECT_STREQ(narrow, "");
  EXPECT_EQ(pool.size(), 0u);
  pool.Clear();  // the static strings survive a clear
  EXPECT_STREQ(wide, L"");
}

TEST(Conversion, Utf8RoundTripOfChineseText) {
  ConversionPool pool;
  const wchar_t* original = L"C:\\Program Files\\Orvell\\ZanticGC\\安装包 游戏.exe";
  const char* utf8 = ToNarrow(original, pool, CP_UTF8);
  EXPECT_STREQ(utf8, u8"C:\\Program Files\\Orvell\\ZanticGC\\安装包 游戏.exe");
  EXPECT_STREQ(ToWide(utf8, pool, CP_UTF8), original);
  EXPECT_EQ(pool.size(), 2u);
}

TEST(Conversion, EncodedPathRoundTrip) {
  // How the uninstaller configuration stores a path.
  ConversionPool pool;
  const wchar_t* path = L"C:\\Games\\Orvell\\ZanticGC\\模拟器\\a b.dll";
  // The inner UTF-8 text must still exist while the encoder reads it; the pool keeps it alive.
  const char* encoded = Base64Encode(pool, ToNarrow(path, pool, CP_UTF8));
  EXPECT_STREQ(ToWide(Base64Decode(encoded, pool), pool, CP_UTF8), path);
}

TEST(Conversion, InvalidUtf8IsReplacedNotTruncated) {
  ConversionPool pool;
  // The literal is split because "c" and "d" are hex digits and would otherwise become part of the
  // \xff escape.
  const wchar_t* wide = ToWide("ab\xff" "cd", pool, CP_UTF8);
  // One replacement character stands for the bad byte: 2 + 1 + 2 = 5.
  EXPECT_EQ(std::wstring(wide).size(), 5u);
  EXPECT_EQ(wide[0], L'a');
  EXPECT_EQ(wide[4], L'd');
}

TEST(Conversion, ResultsLiveUntilThePoolIsCleared) {
  ConversionPool pool;
  const wchar_t* first = ToWide("first", pool, CP_ACP);
  // A hundred more results make the pool grow, which must not move or free the first text: 1 + 100
  // = 101 entries.
  for (int i = 0; i < 100; ++i) ToWide("more text to fill the pool", pool, CP_ACP);
  EXPECT_STREQ(first, L"first");
  EXPECT_EQ(pool.size(), 101u);
  pool.Clear();
  EXPECT_EQ(pool.size(), 0u);
}

}  // namespace
