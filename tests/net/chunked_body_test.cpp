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
    {"blanks before an extension", "5 ;a\r\nhello\r\n3\t; b=c\r\nabc\r\n0\r\n\r\n", true, "helloabc"},
    {"last chunk with leading zeros", "2\r\nab\r\n000\r\n\r\n", true, "ab"},
    // What is not a chunk-size line fails the body; it does not end it.
    {"a size line without a hex digit", "5\r\nhello\r\nXYZ\r\n5\r\nworld\r\n0\r\n\r\n", false, ""},
    {"an empty size line", "5\r\nhello\r\n\r\n0\r\n\r\n", false, ""},
    {"a size line starting with a blank", " 5\r\nhello\r\n0\r\n\r\n", false, ""},
    {"a size with junk after it", "5x\r\nhello\r\n0\r\n\r\n", false, ""},
    {"a size with a blank and no extension", "5 \r\nhello\r\n0\r\n\r\n", false, ""},
    {"a signed size", "+5\r\nhello\r\n0\r\n\r\n", false, ""},
    {"a control byte in an extension", "5;a\nb\r\nhello\r\n0\r\n\r\n", false, ""},
    // The chunk's data is followed by its line end and nothing else.
    {"more data than the size says", "3\r\nhello\r\n0\r\n\r\n", false, ""},
    {"a bare line feed after the data", "5\r\nhello\n0\r\n\r\n", false, ""},
    {"no line end after the data", "5\r\nhello0\r\n\r\n", false, ""},
    {"ends after the data's carriage return", "5\r\nhello\r", false, ""},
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

// chunk-size = 1*HEXDIG, then nothing or an extension after ";" (blanks
// may stand before the ";").
TEST(ChunkedBody, SizeLines) {
  const struct {
    const char* line;
    bool ok;
    unsigned long long size;
  } cases[] = {
      {"ff", true, 255},
      {"ff;ext", true, 255},
      {"0A ;name=\"quoted;value\"", true, 10},
      {"7\t \t;x", true, 7},
      {"0", true, 0},
      {"0000", true, 0},
      {"FFFFFFFFFFFFFFFF", true, 0xFFFFFFFFFFFFFFFFull},
      {"1FFFFFFFFFFFFFFFF", false, 0},
      {"", false, 0},
      {"zz", false, 0},
      {";ext", false, 0},
      {" 5", false, 0},
      {"\t5", false, 0},
      {"5 ", false, 0},
      {"5g", false, 0},
      {"0x10", false, 0},
      {"-1", false, 0},
      {"5;a\rb", false, 0},
      {"5;\x7f", false, 0},
  };
  for (const auto& c : cases) {
    unsigned long long size = 99;
    ASSERT_EQ(ParseChunkSize(c.line, size), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(size, c.size) << c.line;
    }
  }
}

}  // namespace
