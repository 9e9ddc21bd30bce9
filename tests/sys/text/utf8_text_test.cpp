// UTF-8 <-> UTF-16 without Win32: runs natively and under Wine.
#include <gtest/gtest.h>

#include <string>

#include "sys/text/utf8_text.h"

namespace {

// Builds text from single code units, so that NUL and surrogate halves can be written as numbers.
// Nothing is split here: a code point above 0xFFFF has to be given as its pair.
std::wstring Units(std::initializer_list<unsigned> units) {
  std::wstring out;
  for (unsigned u : units) out += static_cast<wchar_t>(u);
  return out;
}

TEST(Utf8Text, WellFormedTextConvertsBothWays) {
  struct Case {
    const char* what;
    std::string utf8;
    // The pair for U+1F600: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give 0xD83D and
    // lower ten bits 0x200 give 0xDE00.
    std::wstring utf16;
  } cases[] = {
      {"empty", "", Units({})},
      {"ASCII", "ZanticGC.exe", Units({'Z', 'a', 'n', 't', 'i', 'c', 'G', 'C', '.', 'e', 'x', 'e'})},
      {"two-byte", "\xC3\xA9", Units({0xE9})},
      {"three-byte", "\xE6\xB8\xB8\xE6\x88\x8F", Units({0x6E38, 0x620F})},
      {"four-byte: a surrogate pair", "\xF0\x9F\x98\x80", Units({0xD83D, 0xDE00})},
      {"largest code point", "\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},
      {"NUL kept", std::string("a\0b", 3), Units({'a', 0, 'b'})},
  };
  for (const Case& c : cases) {
    std::wstring strict;
    EXPECT_TRUE(Utf8ToUtf16Strict(c.utf8, strict)) << c.what;
    EXPECT_EQ(strict, c.utf16) << c.what;
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
  }
}

TEST(Utf8Text, IllFormedBytesFailStrictlyAndBecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::string utf8;
    // A cut-off but valid beginning counts as one error, any other bad byte as one each: E6 B8
    // gives one U+FFFD, while E0 80 AF gives three because 80 may not follow E0.
    std::wstring lenient;
  } cases[] = {
      {"lone continuation byte", "a\x80" "b", Units({'a', 0xFFFD, 'b'})},
      {"overlong slash", "\xC0\xAF", Units({0xFFFD, 0xFFFD})},
      {"overlong three-byte", "\xE0\x80\xAF", Units({0xFFFD, 0xFFFD, 0xFFFD})},
      {"encoded surrogate", "\xED\xA0\x80", Units({0xFFFD, 0xFFFD, 0xFFFD})},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
      {"cut-off sequence at the end", "\xE6\xB8", Units({0xFFFD})},
      {"cut-off sequence before ASCII", "\xE6\xB8Z", Units({0xFFFD, 'Z'})},
      {"invalid lead byte", "\xFF", Units({0xFFFD})},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that a failed strict conversion empties its output.
    std::wstring strict = L"unchanged";
    EXPECT_FALSE(Utf8ToUtf16Strict(c.utf8, strict)) << c.what;
    EXPECT_TRUE(strict.empty()) << c.what;
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.lenient) << c.what;
  }
}

TEST(Utf8Text, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(Units({'a', 0xD800, 'b'})), "a\xEF\xBF\xBD" "b");
  // Both halves are there but low before high, so they form no pair and each becomes EF BF BD.
  EXPECT_EQ(Utf16ToUtf8(Units({0xDC00, 0xD83D})), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
