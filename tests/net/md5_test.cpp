/*
 * Compares Md5Hex with known upper-case digests for inputs of 0 to 80 bytes, and pins down that
 * its results share one buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/md5.h"

namespace {

// RFC 1321, appendix A.5, plus lengths round the 56- and 64-byte padding edges.
struct Md5Case {
  std::string input;
  const char* digest;
};

TEST(Md5, MatchesTheReferenceVectors) {
  const Md5Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(Md5Hex(c.input.data(), c.input.size()), c.digest) << c.input;
  }
}

// A message of 55 bytes, the 0x80 marker and the 8-byte length fill exactly one block of 64. At 56
// the length no longer fits and moves to a second block; at 64 the padding takes a block of its
// own.
TEST(Md5, HandlesLengthsAroundThePaddingEdges) {
  // Lengths 55, 56, 63, 64 and 65 cross the places where padding needs a
  // second block; the digests come from the reference implementation.
  const Md5Case cases[] = {
      {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
      {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218"},
      {std::string(63, 'a'), "B06521F39153D618550606BE297466D5"},
      {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
      {std::string(65, 'a'), "C743A45E0D2E6A95CB859ADAE0248435"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(Md5Hex(c.input.data(), c.input.size()), c.digest) << c.input.size();
  }
}

TEST(Md5, HexTextLivesInOneSharedBuffer) {
  const char* first = Md5Hex("a", 1);
  const char* second = Md5Hex("abc", 3);
  // This compares addresses, not text. The second call has overwritten the first digest, so a
  // caller must copy a result it needs beyond the next call.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
