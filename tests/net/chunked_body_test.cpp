/*
 * Checks the decoding of HTTP chunked bodies, which reach the decoder through a reader callback in
 * pieces of any size. Each sample is cut in many ways and must decode the same each time, so the
 * result cannot depend on where a read happens to end. Further tests feed input that never ends,
 * to see that the limits on body and size line stop the reading, and call the size line parser
 * directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/chunked_body.h"

namespace {

// Hands out the pieces one by one, then reports that nothing more comes.
PieceReader ReaderOf(std::vector<std::string> pieces) {
  // The position and the pieces are shared pointers because the returned reader outlives this
  // function. Copies of the reader also share one position, so no piece is handed out twice.
  auto next = std::make_shared<std::size_t>(0);
  auto all = std::make_shared<std::vector<std::string>>(std::move(pieces));
  return [next, all](std::string& piece) {
    if (*next >= all->size()) return false;
    piece = (*all)[(*next)++];
    return true;
  };
}

// Every way of cutting the text into two pieces, and into single bytes.
std::vector<std::vector<std::string>> SplitsOf(const std::string& text) {
  std::vector<std::vector<std::string>> splits;
  // The cut runs from 1 to one less than the length, so neither part is empty. The text "abc"
  // gives a|bc and ab|c, then the single bytes and the whole text, four splits in all.
  for (std::size_t cut = 1; cut < text.size(); ++cut) splits.push_back({text.substr(0, cut), text.substr(cut)});
  std::vector<std::string> bytes;
  for (char c : text) bytes.push_back(std::string(1, c));
  splits.push_back(bytes);
  splits.push_back({text});
  return splits;
}

// The body is compared only where ok is true. The limit cases sit on both sides of 64 bytes: 0x3f
// + 1 is exactly 64 and passes, while 0x41 alone and 0x40 + 1 are 65 and fail. A size line may
// have kMaxChunkLineBytes characters, not counting its line end; one more zero makes it fail.
const struct {
  const char* name;
  std::string wire;
  bool ok;
  std::string body;
} kCases[] = {
    {"plain", "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", true, "hello world"},
    {"extensions", "5;name=value\r\nhello\r\nA ; x=\"y\"\r\n0123456789\r\n0;last\r\n\r\n", true, "hello0123456789"},
    {"upper and lower hex", "1a\r\nabcdefghijklmnopqrstuvwxyz\r\nB\r\nABCDEFGHIJK\r\n0\r\n\r\n", true,
     "abcdefghijklmnopqrstuvwxyzABCDEFGHIJK"},
    {"trailers are not read", "3\r\nabc\r\n0\r\nExpires: never\r\n", true, "abc"},
    {"crlf inside data", "4\r\n\r\n\r\n\r\n0\r\n\r\n", true, "\r\n\r\n"},
    {"empty body is complete", "0\r\n\r\n", true, ""},
    {"a size line starting with a blank reads as 0", " 5\r\nhello\r\n0\r\n\r\n", true, ""},
    {"ends before the last chunk", "5\r\nhello\r\n", false, "hello"},
    {"ends inside a chunk", "a\r\nhello", false, ""},
    {"no size line end", "5", false, ""},
    {"size too big", "10000000000000000\r\nx\r\n0\r\n\r\n", false, ""},
    {"chunk beyond the body limit", "41\r\n" + std::string(0x41, 'x') + "\r\n0\r\n\r\n", false, ""},
    {"chunks beyond the body limit", "40\r\n" + std::string(0x40, 'x') + "\r\n1\r\ny\r\n0\r\n\r\n", false, ""},
    {"body at the limit", "3f\r\n" + std::string(0x3f, 'x') + "\r\n1\r\ny\r\n0\r\n\r\n", true,
     std::string(0x3f, 'x') + "y"},
    {"size line at the length limit", std::string(kMaxChunkLineBytes - 1, '0') + "3\r\nabc\r\n0\r\n\r\n", true,
     "abc"},
    {"size line over the length limit", std::string(kMaxChunkLineBytes, '0') + "3\r\nabc\r\n0\r\n\r\n", false, ""},
};

const std::size_t kBodyLimit = 0x40;

TEST(ChunkedBody, DecodesHoweverTheBytesAreSplit) {
  for (const auto& c : kCases) {
    for (const auto& pieces : SplitsOf(c.wire)) {
      // Old content shows that the decoder replaces the text and does not append to it; the empty
      // body must come out as "".
      std::string body = "stale";
      ASSERT_EQ(DecodeChunkedBody(ReaderOf(pieces), body, kBodyLimit), c.ok) << c.name << " in " << pieces.size() << " pieces";
      if (c.ok) {
        ASSERT_EQ(body, c.body) << c.name << " in " << pieces.size() << " pieces";
      }
    }
  }
}

TEST(ChunkedBody, NothingToReadFails) {
  std::string body;
  EXPECT_FALSE(DecodeChunkedBody(ReaderOf({}), body, kBodyLimit));
}

// A sender that never stops: the decoder gives up after reading little.
TEST(ChunkedBody, EndlessInputEndsAtTheLimits) {
  const struct {
    const char* name;
    std::string first;
    std::string repeated;
  } cases[] = {
      {"endless chunks", "", "10\r\n0123456789abcdef\r\n"},
      {"endless size line", "", "1111111111111111"},
      {"endless junk after chunk data", "4\r\ndata", "junk"},
      {"endless chunk data", "ffff\r\n", "data"},
  };
  for (const auto& c : cases) {
    std::size_t bytesRead = 0;
    bool first = true;
    PieceReader endless = [&](std::string& piece) {
      // The opening piece is given once, and where it is empty the repeated piece comes from the
      // start.
      piece = first && !c.first.empty() ? c.first : c.repeated;
      first = false;
      bytesRead += piece.size();
      return bytesRead < (64u << 20);  // a safety net far beyond the limits
    };
    std::string body;
    EXPECT_FALSE(DecodeChunkedBody(endless, body, 0x1000)) << c.name;
    // The count includes size lines and line ends, so it may exceed the body limit. In "endless
    // chunks", 4096 bytes of data take 256 pieces of 22 bytes, or 5632 bytes, and the factor of
    // two leaves room for that.
    EXPECT_LE(bytesRead, 2 * (0x1000 + kMaxChunkLineBytes)) << c.name;
  }
}

TEST(ChunkedBody, SizeLines) {
  unsigned long long size = 1;
  EXPECT_TRUE(ParseChunkSize("ff;ext", size));
  EXPECT_EQ(size, 255u);
  // A line without a leading hex digit is not an error but means size 0. The variable holds 255
  // from the call before, so the 0 must come from this one.
  EXPECT_TRUE(ParseChunkSize("zz", size));
  EXPECT_EQ(size, 0u);
  // Only a leading number counts: a blank before it leaves none.
  EXPECT_TRUE(ParseChunkSize(" 5", size));
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(ParseChunkSize("\t5", size));
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(ParseChunkSize("FFFFFFFFFFFFFFFF", size));
  EXPECT_EQ(size, 0xFFFFFFFFFFFFFFFFull);
  // Sixteen digits F are the largest 64-bit value; a seventeenth digit must be refused and not
  // wrap round to a small size.
  EXPECT_FALSE(ParseChunkSize("1FFFFFFFFFFFFFFFF", size));
}

}  // namespace
