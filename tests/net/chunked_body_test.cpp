#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/chunked_body.h"

namespace {

// Hands out the pieces one by one, then reports that nothing more comes.
PieceReader ReaderOf(std::vector<std::string> pieces) {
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
  for (std::size_t cut = 1; cut < text.size(); ++cut) splits.push_back({text.substr(0, cut), text.substr(cut)});
  std::vector<std::string> bytes;
  for (char c : text) bytes.push_back(std::string(1, c));
  splits.push_back(bytes);
  splits.push_back({text});
  return splits;
}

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
    {"empty body fails", "0\r\n\r\n", false, ""},
    {"ends before the last chunk", "5\r\nhello\r\n", false, "hello"},
    {"ends inside a chunk", "a\r\nhello", false, ""},
    {"no size line end", "5", false, ""},
    {"size too big", "10000000000000000\r\nx\r\n0\r\n\r\n", false, ""},
};

TEST(ChunkedBody, DecodesHoweverTheBytesAreSplit) {
  for (const auto& c : kCases) {
    for (const auto& pieces : SplitsOf(c.wire)) {
      std::string body = "stale";
      ASSERT_EQ(DecodeChunkedBody(ReaderOf(pieces), body), c.ok) << c.name << " in " << pieces.size() << " pieces";
      if (c.ok) {
        ASSERT_EQ(body, c.body) << c.name << " in " << pieces.size() << " pieces";
      }
    }
  }
}

TEST(ChunkedBody, NothingToReadFails) {
  std::string body;
  EXPECT_FALSE(DecodeChunkedBody(ReaderOf({}), body));
}

TEST(ChunkedBody, SizeLines) {
  unsigned long long size = 1;
  EXPECT_TRUE(ParseChunkSize("ff;ext", size));
  EXPECT_EQ(size, 255u);
  EXPECT_TRUE(ParseChunkSize("zz", size));
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(ParseChunkSize("FFFFFFFFFFFFFFFF", size));
  EXPECT_EQ(size, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_FALSE(ParseChunkSize("1FFFFFFFFFFFFFFFF", size));
}

}  // namespace
