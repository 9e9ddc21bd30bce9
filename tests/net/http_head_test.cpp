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
      {"negative length", {{"content-length", "-5"}}, BodyFraming::kNone, 0},
      {"chunked", {{"transfer-encoding", "Chunked"}}, BodyFraming::kChunked, 0},
      {"a length wins over chunks", {{"content-length", "3"}, {"transfer-encoding", "chunked"}},
       BodyFraming::kLength, 3},
      {"zero length and chunks", {{"content-length", "0"}, {"transfer-encoding", "chunked"}},
       BodyFraming::kChunked, 0},
      {"other coding", {{"transfer-encoding", "gzip"}}, BodyFraming::kNone, 0},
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
