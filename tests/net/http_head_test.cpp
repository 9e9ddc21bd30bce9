#include <gtest/gtest.h>

#include <string>

#include "net/http_head.h"

namespace {

TEST(HttpHead, RequestHeadListsHeadersInByteOrderOfTheirNames) {
  HttpHeaderMap headers = {{"User-Agent", "CHttpAgent"}, {"Host", "example.test"}, {"Accept", "*/*"},
                           {"accept-language", "zh"}};
  EXPECT_EQ(BuildRequestHead("GET /a?b=c HTTP/1.1", headers, ""),
            "GET /a?b=c HTTP/1.1\r\nAccept: */*\r\nHost: example.test\r\nUser-Agent: CHttpAgent\r\n"
            "accept-language: zh\r\n\r\n");
}

TEST(HttpHead, ProxyLinesCarryBasicCredentialsOnlyWithUserAndPassword) {
  EXPECT_EQ(ProxyHeaderLines("", ""), "Proxy-Connection: Keep-Alive\r\n");
  EXPECT_EQ(ProxyHeaderLines("alice", ""), "Proxy-Connection: Keep-Alive\r\n");
  EXPECT_EQ(ProxyHeaderLines("", "secret"), "Proxy-Connection: Keep-Alive\r\n");
  EXPECT_EQ(ProxyHeaderLines("Aladdin", "open sesame"),
            "Proxy-Connection: Keep-Alive\r\nProxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n");
}

TEST(HttpHead, ResponseHeadLinesAreTrimmedLowerCasedAndLastOneWins) {
  std::string status;
  HttpHeaderMap headers;
  ASSERT_TRUE(ParseResponseHead(
      "HTTP/1.1 200 OK\r\nContent-LENGTH:   12  \r\nno colon here\r\n : empty name\r\nX-A: 1\r\n"
      "x-a: 2\r\nLocation: http://h:1/p?q=a:b\r\n\r\n",
      status, headers));
  EXPECT_EQ(status, "HTTP/1.1 200 OK");
  EXPECT_EQ(headers, (HttpHeaderMap{{"content-length", "12"}, {"x-a", "2"}, {"location", "http://h:1/p?q=a:b"}}));
  EXPECT_FALSE(ParseResponseHead("no line end", status, headers));
}

// The answer starts with "HTTP/1.x", a space and three digits, followed by a
// space or the line end; nothing else can stand for a status line.
TEST(HttpHead, OnlyTheFirstBytesOfTheAnswerCanBeItsStatusLine) {
  const struct {
    const char* head;
    bool ok;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n\r\n", true},
      {"HTTP/1.0 302 Found\r\nLocation: http://h/\r\n\r\n", true},
      {"HTTP/1.1 204 \r\n\r\n", true},
      {"HTTP/1.1 200\r\n\r\n", true},  // no reason phrase: status 404, see below
      {"X: 302 Found\r\nLocation: http://elsewhere.test/\r\n\r\n", false},
      {"\r\nHTTP/1.1 302 Found\r\n\r\n", false},
      {" HTTP/1.1 200 OK\r\n\r\n", false},
      {"junk HTTP/1.1 200 OK\r\n\r\n", false},
      {"HTTP/2 200 OK\r\n\r\n", false},
      {"HTTP/1.x 200 OK\r\n\r\n", false},
      {"http/1.1 200 OK\r\n\r\n", false},
      {"HTTP/1.1  200 OK\r\n\r\n", false},
      {"HTTP/1.1 20 OK\r\n\r\n", false},
      {"HTTP/1.1 2000 OK\r\n\r\n", false},
      {"HTTP/1.1 2x0 OK\r\n\r\n", false},
      {"HTTP/1.1 200OK\r\n\r\n", false},
      {"HTTP/1.1\r\n\r\n", false},
      {"\r\n\r\n", false},
  };
  for (const auto& c : cases) {
    std::string status = "stale";
    HttpHeaderMap headers;
    EXPECT_EQ(ParseResponseHead(c.head, status, headers), c.ok) << c.head;
  }
}

// A body's length is stated once: framing headers that say two things fail
// the head.
TEST(HttpHead, FramingHeadersThatContradictEachOtherFailTheHead) {
  const struct {
    const char* name;
    const char* lines;
    bool ok;
  } cases[] = {
      {"one length", "Content-Length: 5\r\n", true},
      {"the same length twice", "Content-Length: 5\r\ncontent-length: 5\r\n", true},
      {"two lengths", "Content-Length: 5\r\nContent-Length: 7\r\n", false},
      {"one coding", "Transfer-Encoding: chunked\r\n", true},
      {"two coding lines", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", false},
      {"the same coding twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", false},
      {"other headers repeat freely", "X-A: 1\r\nX-A: 2\r\nContent-Length: 5\r\n", true},
  };
  for (const auto& c : cases) {
    std::string status;
    HttpHeaderMap headers;
    EXPECT_EQ(ParseResponseHead(std::string("HTTP/1.1 200 OK\r\n") + c.lines + "\r\n", status, headers), c.ok)
        << c.name;
  }
}

TEST(HttpHead, StatusCodeIsTheNumberBetweenTheFirstTwoSpaces) {
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 302 Found", 302}, {"HTTP/1.1 500 Internal Server Error", 500},
      {"HTTP/1.1 200", 404},    {"HTTP/1.1", 404},           {"", 404},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusCodeOf(c.line), c.code) << c.line;
}

TEST(HttpHead, FindsTheEndOfTheHead) {
  EXPECT_EQ(FindHeadEnd("HTTP/1.1 200 OK\r\n\r\nbody"), 19u);
  EXPECT_EQ(FindHeadEnd("HTTP/1.1 200 OK\r\nA: b\r\n"), 0u);
  // Resuming where an earlier search stopped still finds a blank line that
  // began before that point.
  const std::string head = "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody";
  for (std::size_t from = 0; from <= 24; ++from) EXPECT_EQ(FindHeadEnd(head, from), 25u) << from;
}

TEST(HttpHead, BodyFramingAndItsLimit) {
  const struct {
    const char* name;
    HttpHeaderMap headers;
    BodyFraming framing;
    std::uint64_t length;
  } cases[] = {
      {"length", {{"content-length", "12"}}, BodyFraming::kLength, 12},
      {"length at the limit", {{"content-length", "1000"}}, BodyFraming::kLength, 1000},
      {"length past the limit", {{"content-length", "1001"}}, BodyFraming::kTooLarge, 0},
      {"length beyond 64 bits", {{"content-length", "184467440737095516160"}}, BodyFraming::kTooLarge, 0},
      {"length zero", {{"content-length", "0"}}, BodyFraming::kNone, 0},
      {"length with leading zeros", {{"content-length", "007"}}, BodyFraming::kLength, 7},
      {"chunked", {{"transfer-encoding", "Chunked"}}, BodyFraming::kChunked, 0},
      // Chunked coding overrides a length, whatever the length says.
      {"chunks win over a length", {{"content-length", "3"}, {"transfer-encoding", "chunked"}},
       BodyFraming::kChunked, 0},
      {"chunks win over a length past the limit", {{"content-length", "5000"}, {"transfer-encoding", "chunked"}},
       BodyFraming::kChunked, 0},
      {"chunks win over a length that is no number", {{"content-length", "x"}, {"transfer-encoding", "chunked"}},
       BodyFraming::kChunked, 0},
      {"zero length and chunks", {{"content-length", "0"}, {"transfer-encoding", "chunked"}},
       BodyFraming::kChunked, 0},
      // A length that is not 1*DIGIT, or a coding this client cannot undo,
      // leaves the body's end unknown.
      {"negative length", {{"content-length", "-5"}}, BodyFraming::kInvalid, 0},
      {"signed length", {{"content-length", "+5"}}, BodyFraming::kInvalid, 0},
      {"length with junk", {{"content-length", "12abc"}}, BodyFraming::kInvalid, 0},
      {"length list", {{"content-length", "5, 5"}}, BodyFraming::kInvalid, 0},
      {"empty length", {{"content-length", ""}}, BodyFraming::kInvalid, 0},
      {"other coding", {{"transfer-encoding", "gzip"}}, BodyFraming::kInvalid, 0},
      {"chunked after another coding", {{"transfer-encoding", "gzip, chunked"}}, BodyFraming::kInvalid, 0},
      {"chunked twice", {{"transfer-encoding", "chunked, chunked"}}, BodyFraming::kInvalid, 0},
      {"empty coding and a length", {{"transfer-encoding", ""}, {"content-length", "3"}}, BodyFraming::kInvalid, 0},
      {"nothing", {}, BodyFraming::kNone, 0},
  };
  for (const auto& c : cases) {
    std::uint64_t length = 99;
    EXPECT_EQ(BodyFramingOf(c.headers, 1000, length), c.framing) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
  }
}

TEST(HttpHead, HostsAreLookedUpByNameWhenTheyStartOrEndWithALetter) {
  const struct {
    const char* host;
    bool byName;
  } cases[] = {
      {"stats.example.test", true}, {"1st.example.test", true}, {"4399.test", true}, {"localhost", true},
      {"a.1", true},                {"127.0.0.1", false},       {"10.0.0.255", false}, {"2130706433", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvesByName(c.host), c.byName) << c.host;
}

TEST(HttpHead, UrlOfARawRequest) {
  const struct {
    const char* request;
    const char* url;
  } cases[] = {
      {"GET /raw?x=1 HTTP/1.1\r\nHost: named.test\r\n\r\n", "http://named.test/raw?x=1"},
      {"POST /p HTTP/1.1\r\nhost: named.test:8080\r\nX: y\r\n\r\nbody", "http://named.test:8080/p"},
      {"GET /no-host HTTP/1.1\r\n\r\n", "http://given.test/no-host"},
      {"GET /no-blank-line HTTP/1.1\r\nHost: named.test\r\n", "http://named.test/no-blank-line"},
      {"GET http://absolute.test:81/a HTTP/1.1\r\n\r\n", "http://absolute.test:81/a"},
      {"OPTIONS * HTTP/1.1\r\nHost: named.test\r\n\r\n", "http://named.test/"},
      {"garbage", "http://given.test/"},
  };
  for (const auto& c : cases) EXPECT_EQ(RawRequestUrl(c.request, "given.test"), c.url) << c.request;
}

TEST(HttpHead, DecimalValues) {
  EXPECT_EQ(ParseDecimal64("12345678901"), 12345678901LL);
  EXPECT_EQ(ParseDecimal64(" 42"), 42);
  EXPECT_EQ(ParseDecimal64("-7"), -7);
  EXPECT_EQ(ParseDecimal64("abc"), 0);
  EXPECT_EQ(ParseDecimal64("99999999999999999999999"), 0);
}

TEST(HttpHead, SplitsAbsoluteUrls) {
  const struct {
    const char* url;
    bool ok;
    const char* host;
    std::uint16_t port;
    const char* path;
  } cases[] = {
      {"http://example.test/a/b?c=d#e", true, "example.test", 80, "/a/b?c=d#e"},
      {"HTTP://Example.test:8080", true, "Example.test", 8080, "/"},
      {"http://127.0.0.1:81?x=1", true, "127.0.0.1", 81, "/?x=1"},
      {"https://secure.test/x", true, "secure.test", 443, "/x"},
      {"http://user:pw@host.test:8000/p", true, "host.test", 8000, "/p"},
      {"/relative/only", false, "", 0, ""},
      {"http:///no-host", false, "", 0, ""},
      {"http://host.test:99999/", false, "", 0, ""},
      {"http://host.test:/", false, "", 0, ""},
      {"ftp://files.test/x", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    std::string host, path;
    std::uint16_t port = 0;
    ASSERT_EQ(SplitHttpUrl(c.url, host, port, path), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
    EXPECT_EQ(path, c.path) << c.url;
  }
}

// A redirect stays with the server that sent it: http, the same host (in
// any letter case) and the same port. Anything else would let an answer
// steer the requests elsewhere, to this machine's own services among them.
TEST(HttpHead, RedirectsAreFollowedOnlyToTheSameHostAndPort) {
  const struct {
    const char* location;
    const char* host;
    std::uint16_t port;
    bool followed;
    const char* path;
  } cases[] = {
      {"http://stats.example.test/next?a=1#f", "stats.example.test", 80, true, "/next?a=1#f"},
      {"HTTP://Stats.Example.TEST:80/next", "stats.example.test", 80, true, "/next"},
      {"http://stats.example.test", "stats.example.test", 80, true, "/"},
      {"http://127.0.0.1:8080/x", "127.0.0.1", 8080, true, "/x"},
      {"http://other.example.test/next", "stats.example.test", 80, false, ""},
      {"http://127.0.0.1/admin", "stats.example.test", 80, false, ""},
      {"http://localhost:8080/x", "127.0.0.1", 8080, false, ""},
      {"http://stats.example.test:8080/next", "stats.example.test", 80, false, ""},
      {"http://127.0.0.1/x", "127.0.0.1", 8080, false, ""},
      {"https://stats.example.test/next", "stats.example.test", 443, false, ""},
      {"ftp://stats.example.test/next", "stats.example.test", 80, false, ""},
      {"/relative", "stats.example.test", 80, false, ""},
      {"//stats.example.test/next", "stats.example.test", 80, false, ""},
      {"http://stats.example.test.evil.test/next", "stats.example.test", 80, false, ""},
      {"http://stats.example.test@evil.test/next", "stats.example.test", 80, false, ""},
      {"http://stats.example.test/a b", "stats.example.test", 80, false, ""},
      {"http://stats.example.test/a\nGET /b", "stats.example.test", 80, false, ""},
      {"http://stats.example.test/a\tb", "stats.example.test", 80, false, ""},
      {"", "stats.example.test", 80, false, ""},
  };
  for (const auto& c : cases) {
    std::string path = "stale";
    ASSERT_EQ(SameServerRedirect(c.location, c.host, c.port, path), c.followed) << c.location;
    if (c.followed) {
      EXPECT_EQ(path, c.path) << c.location;
    }
  }
}

TEST(HttpHead, RawRequestsGetTheAbsoluteFormAndProxyLines) {
  const std::string proxyLines = "Proxy-Connection: Keep-Alive\r\n";
  std::string out;
  ASSERT_TRUE(RewriteRequestForProxy("GET /x HTTP/1.1\r\nHost: named.test\r\n\r\n", "given.test", 8080, proxyLines, out));
  EXPECT_EQ(out, "GET http://named.test:8080/x HTTP/1.1\r\nProxy-Connection: Keep-Alive\r\nHost: named.test\r\n\r\n");

  ASSERT_TRUE(RewriteRequestForProxy("GET /x HTTP/1.1\r\nAccept: */*\r\n\r\nbody", "given.test", 81, proxyLines, out));
  EXPECT_EQ(out, "GET http://given.test:81/x HTTP/1.1\r\nProxy-Connection: Keep-Alive\r\nAccept: */*\r\n\r\nbody");

  // A Host header that already names the port is not given a second one.
  ASSERT_TRUE(RewriteRequestForProxy("GET /x HTTP/1.1\r\nhost: named.test:9000\r\n\r\n", "g", 9000, "", out));
  EXPECT_EQ(out, "GET http://named.test:9000/x HTTP/1.1\r\nhost: named.test:9000\r\n\r\n");

  EXPECT_FALSE(RewriteRequestForProxy("GET /x HTTP/1.1\r\nHost: a\r\n", "g", 80, proxyLines, out));
  EXPECT_FALSE(RewriteRequestForProxy("GET * HTTP/1.1\r\n\r\n/", "g", 80, proxyLines, out));
}

}  // namespace
