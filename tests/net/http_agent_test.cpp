#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/http_agent.h"
#include "tests/common/test_support.h"
#include "tests/net/loopback_servers.h"
#include "tests/net/user_proxy_settings.h"

namespace {

using net_testing::OnlyRequest;
using net_testing::RecordingHttpServer;
using net_testing::ScriptedAnswer;
using net_testing::TestHttpProxy;

const wchar_t kLoopback[] = L"127.0.0.1";

std::string StandardHead(const std::string& requestLine, const std::string& host) {
  return requestLine + "\r\nAccept: */*\r\nHost: " + host + "\r\nUser-Agent: CHttpAgent\r\n";
}

// Every test here starts from settings without any proxy, whatever the
// prefix held before.
class HttpAgentTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(settings_.WriteDirect()); }

  net_testing::UserProxySettingsScope settings_;
};

TEST_F(HttpAgentTest, GetSendsTheExactHeadDirectly) {
  RecordingHttpServer server;
  server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  CHttpAgent agent;
  std::string body;
  ASSERT_TRUE(agent.Get(kLoopback, server.port(), L"/clt_v2_set?a=1&b=x", body, nullptr));
  EXPECT_EQ(body, "ok");
  EXPECT_EQ(OnlyRequest(server), StandardHead("GET /clt_v2_set?a=1&b=x HTTP/1.1", "127.0.0.1") + "\r\n");
}

TEST_F(HttpAgentTest, ExtraHeadersComeAfterAndReplaceStandardOnes) {
  RecordingHttpServer server;
  server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  CHttpAgent agent;
  WideHeaderMap extra = {{L"User-Agent", L"Orvell/2"}, {L"X-Channel", L"30001"}};
  std::string body;
  ASSERT_TRUE(agent.Get(kLoopback, server.port(), L"/", body, &extra));
  EXPECT_EQ(OnlyRequest(server),
            "GET / HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1\r\nUser-Agent: Orvell/2\r\nX-Channel: 30001\r\n\r\n");
}

TEST_F(HttpAgentTest, GetThroughAProxyUsesTheAbsoluteFormAndProxyLines) {
  const struct {
    const char* user;
    const char* password;
    std::string authorization;
  } cases[] = {
      {"", "", ""},
      {"alice", "", ""},
      {"alice", "s3cret:x", "Proxy-Authorization: Basic YWxpY2U6czNjcmV0Ong=\r\n"},
  };
  for (const auto& c : cases) {
    RecordingHttpServer server;
    server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied");
    TestHttpProxy proxy;
    CHttpAgent agent;
    ASSERT_TRUE(agent.SetProxy("127.0.0.1", proxy.port(), c.user, c.password, "CORP", false));
    std::string body;
    ASSERT_TRUE(agent.Get(kLoopback, server.port(), L"/a?b=c", body, nullptr)) << c.user;
    EXPECT_EQ(body, "proxied");
    std::string port = std::to_string(server.port());
    EXPECT_EQ(OnlyRequest(proxy), StandardHead("GET http://127.0.0.1:" + port + "/a?b=c HTTP/1.1", "127.0.0.1") +
                                       "Proxy-Connection: Keep-Alive\r\n" + c.authorization + "\r\n");
    // The proxy passed it on in the origin form.
    EXPECT_EQ(OnlyRequest(server), StandardHead("GET /a?b=c HTTP/1.1", "127.0.0.1") + "\r\n");
  }
}

struct BodyCase {
  const char* name;
  std::vector<std::string> pieces;
  bool result;
  std::string body;
};

TEST_F(HttpAgentTest, AnswersAndBodies) {
  std::vector<std::string> manySmallWrites = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"};
  const std::string chunked = "4;a=b\r\nWiki\r\n5\r\npedia\r\nE ; x\r\n in\r\n\r\nchunks.\r\n0\r\n\r\n";
  for (std::size_t i = 0; i < chunked.size(); i += 3) manySmallWrites.push_back(chunked.substr(i, 3));

  const BodyCase cases[] = {
      {"content length", {"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world"}, true, "hello world"},
      {"lower-case header names", {"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\n", "hello"}, true, "hello"},
      {"chunked with extensions", {"HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n" + chunked}, true,
       "Wikipedia in\r\n\r\nchunks."},
      {"chunked in many small writes", manySmallWrites, true, "Wikipedia in\r\n\r\nchunks."},
      // Chunked coding overrides a length, shorter or longer than the body.
      {"length and chunks, the length short",
       {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n"
        "0\r\n\r\n"},
       true, "hello world"},
      {"length and chunks, the length long",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 100\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
       true, "hello"},
      {"neither length nor chunks", {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nunframed"}, true, ""},
      // Framing this client cannot read, or that says two things, fails.
      {"a coding other than chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxyz"}, false, ""},
      {"a length that is no number", {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello"}, false, ""},
      {"two lengths", {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 5\r\n\r\nhello"}, false, ""},
      {"a size line without a hex digit",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nXYZ\r\n5\r\nworld\r\n0\r\n\r\n"},
       false, ""},
      {"more chunk data than its size",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nhello\r\n0\r\n\r\n"}, false, ""},
      {"a header line first", {"X: 200 OK\r\nContent-Length: 2\r\n\r\nok"}, false, ""},
      {"length zero", {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, true, ""},
      {"chunked and empty", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"}, true, ""},
      // A truncated answer is a failed request, not a shorter success.
      {"closes before the body is complete", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"}, false,
       ""},
      {"closes before the last chunk", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"},
       false, ""},
      {"status line without reason phrase", {"HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok"}, false, ""},
      {"not found", {"HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno"}, false, ""},
      {"server error", {"HTTP/1.1 500 Oops\r\n\r\n"}, false, ""},
      {"closes before the head is complete", {"HTTP/1.1 200 OK\r\nContent-Len"}, false, ""},
      {"closes without a word", {}, false, ""},
  };
  for (const auto& c : cases) {
    RecordingHttpServer server;
    server.Queue(ScriptedAnswer{c.pieces});
    CHttpAgent agent;
    ASSERT_TRUE(agent.SetChunkSize(2));  // many small reads of the body
    std::string body = "stale";
    EXPECT_EQ(agent.Get(kLoopback, server.port(), L"/body", body, nullptr), c.result) << c.name;
    EXPECT_EQ(body, c.body) << c.name;
    EXPECT_EQ(server.connectionCount(), 1) << c.name;
  }
}

// The text with "{here}" and "{other}" replaced by the two ports.
std::string WithPorts(std::string text, std::uint16_t here, std::uint16_t other) {
  for (const auto& [mark, port] : {std::make_pair(std::string("{here}"), here), std::make_pair(std::string("{other}"), other)}) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), std::to_string(port));
  }
  return text;
}

// The report runs elevated: an answer may move it along on the same server
// (http, the same host and port) but not steer it to another host or to
// another service on this machine.
TEST_F(HttpAgentTest, RedirectsStayWithTheServerThatSentThem) {
  const struct {
    const wchar_t* host;
    const char* answer;
    bool followed;
    const char* requestLine;
  } cases[] = {
      {kLoopback, "HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:{here}/new/place?x=1#top\r\n\r\n",
       true, "GET /new/place?x=1#top HTTP/1.1"},
      {L"localhost", "HTTP/1.1 302 Found\r\nLocation: HTTP://LocalHost:{here}/next\r\n\r\n", true,
       "GET /next HTTP/1.1"},
      {kLoopback, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:{here}\r\n\r\n", true, "GET / HTTP/1.1"},
      {kLoopback, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:{here}?x=1\r\n\r\n", true,
       "GET /?x=1 HTTP/1.1"},
      {kLoopback, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:{other}/next\r\n\r\n", false, ""},
      {kLoopback, "HTTP/1.1 302 Found\r\nLocation: http://localhost:{here}/next\r\n\r\n", false, ""},
      {L"localhost", "HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:{other}/\r\n\r\n", false, ""},
      {kLoopback, "HTTP/1.1 307 Temporary Redirect\r\nLocation: https://127.0.0.1:{here}/next\r\n\r\n", false, ""},
      {kLoopback, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:{here}/a b\r\n\r\n", false, ""},
      // A header line is not a status line, even one that reads like it.
      {kLoopback, "X: 302 Found\r\nLocation: http://127.0.0.1:{here}/next\r\n\r\n", false, ""},
  };
  for (const auto& c : cases) {
    RecordingHttpServer server;
    RecordingHttpServer other;  // another service on this machine
    const std::string answer = WithPorts(c.answer, server.port(), other.port());
    server.Queue(answer);
    server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nmoved");
    other.Queue("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nmoved");
    CHttpAgent agent;
    std::string body = "stale";
    EXPECT_EQ(agent.Get(c.host, server.port(), L"/old", body, nullptr), c.followed) << answer;
    EXPECT_EQ(other.connectionCount(), 0) << answer;
    if (c.followed) {
      EXPECT_EQ(body, "moved") << answer;
      ASSERT_EQ(server.requests().size(), 2u) << answer;
      EXPECT_EQ(server.requests()[1].substr(0, server.requests()[1].find("\r\n")), c.requestLine) << answer;
    } else {
      EXPECT_EQ(body, "") << answer;
      EXPECT_EQ(server.connectionCount(), 1) << answer;
    }
  }
}

TEST_F(HttpAgentTest, RedirectsThatFail) {
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"302 without Location", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"},
      {"302 with an empty Location", "HTTP/1.1 302 Found\r\nLocation:  \r\nContent-Length: 0\r\n\r\n"},
      {"relative Location", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    RecordingHttpServer server;
    server.Queue(c.answer);
    CHttpAgent agent;
    std::string body;
    EXPECT_FALSE(agent.Get(kLoopback, server.port(), L"/", body, nullptr)) << c.name;
    EXPECT_EQ(server.connectionCount(), 1) << c.name;
  }
}

TEST_F(HttpAgentTest, RedirectLoopStopsAtTheLimit) {
  RecordingHttpServer server;
  for (int i = 0; i < 2 * CHttpAgent::kMaxRedirects; ++i) {
    server.Queue("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(server.port()) +
                 "/again\r\nContent-Length: 0\r\n\r\n");
  }
  CHttpAgent agent;
  std::string body;
  EXPECT_FALSE(agent.Get(kLoopback, server.port(), L"/again", body, nullptr));
  EXPECT_EQ(server.connectionCount(), 1 + CHttpAgent::kMaxRedirects);
}

TEST_F(HttpAgentTest, FiveRedirectsInARowAreFollowed) {
  RecordingHttpServer server;
  for (int i = 0; i < CHttpAgent::kMaxRedirects; ++i) {
    server.Queue("HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.1:" + std::to_string(server.port()) +
                 "/hop" + std::to_string(i + 1) + "\r\n\r\n");
  }
  server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhome");
  CHttpAgent agent;
  std::string body;
  ASSERT_TRUE(agent.Get(kLoopback, server.port(), L"/hop0", body, nullptr));
  EXPECT_EQ(body, "home");
  ASSERT_EQ(server.requests().size(), 6u);
  EXPECT_EQ(server.requests()[5].substr(0, 19), "GET /hop5 HTTP/1.1\r");
}

TEST_F(HttpAgentTest, OneTimeLimitBoundsTheWholeChainOfRedirects) {
  // Each hop answers well within the limit, the chain as a whole does not:
  // a redirect must not start the clock again.
  RecordingHttpServer server;
  for (int i = 0; i < CHttpAgent::kMaxRedirects; ++i) {
    server.Queue(ScriptedAnswer{{"HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.1:" +
                                     std::to_string(server.port()) + "/hop" + std::to_string(i + 1),
                                 "\r\nContent-Length: 0\r\n\r\n"},
                                false,
                                700});
  }
  server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhome");
  CHttpAgent agent;
  ASSERT_TRUE(agent.SetExchangeTimeLimit(2));
  std::string body;
  EXPECT_FALSE(agent.Get(kLoopback, server.port(), L"/hop0", body, nullptr));
  EXPECT_LT(server.connectionCount(), 1 + CHttpAgent::kMaxRedirects);
}

TEST_F(HttpAgentTest, ServerThatNeverAnswersTimesOut) {
  RecordingHttpServer server;
  server.Queue(ScriptedAnswer{{}, true});
  CHttpAgent agent;
  ASSERT_TRUE(agent.SetTimeout(1));
  std::string body;
  EXPECT_FALSE(agent.Get(kLoopback, server.port(), L"/slow", body, nullptr));
  EXPECT_EQ(server.requests().size(), 1u);
}

// A server that is hostile or broken costs at most the request's time limit
// and the size limits, never an unbounded wait or buffer.
TEST_F(HttpAgentTest, HostileServersAreCutOff) {
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  std::string trickled = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n" + std::string(40, 'e');
  std::vector<std::string> bytewise;
  for (char c : trickled) bytewise.push_back(std::string(1, c));
  const std::string atTheLimit(CHttpAgent::kMaxBodyBytes, 'L');
  std::string chunkedAtTheLimit = chunkedHead;
  for (std::size_t at = 0; at < atTheLimit.size(); at += 0x8000) {
    chunkedAtTheLimit += "8000\r\n" + atTheLimit.substr(at, 0x8000) + "\r\n";
  }
  chunkedAtTheLimit += "0\r\n\r\n";

  const struct {
    const char* name;
    ScriptedAnswer answer;
    int timeLimitSeconds;
    bool result;
  } cases[] = {
      // Limited by size: the time limit is far away, so only the size limit
      // can end these early.
      {"endless header lines", {{"HTTP/1.1 200 OK\r\n"}, false, 0, "X-Filler: " + std::string(1000, 'a') + "\r\n"},
       60, false},
      {"one endless header line", {{"HTTP/1.1 200 OK\r\nX-Long: "}, false, 0, std::string(1024, 'a')}, 60, false},
      {"huge Content-Length", {{"HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n"}, false, 0,
                               std::string(1024, 'b')}, 60, false},
      {"Content-Length one past the limit",
       {{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(CHttpAgent::kMaxBodyBytes + 1) + "\r\n\r\n",
         atTheLimit + "!"}}, 60, false},
      {"Content-Length beyond 64 bits",
       {{"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nx"}}, 60, false},
      {"endless chunks", {{chunkedHead}, false, 0, "400\r\n" + std::string(1024, 'c') + "\r\n"}, 60, false},
      {"one huge chunk", {{chunkedHead + "FFFFFFFFFF\r\n"}, false, 0, std::string(1024, 'd')}, 60, false},
      {"endless chunk-size line", {{chunkedHead}, false, 0, std::string(1024, '1')}, 60, false},
      // Limited by time: each byte comes well within the wait for one
      // receive, the whole answer not within the request's time.
      {"trickles a valid answer", {bytewise, false, 50}, 1, false},
      {"says nothing", {{}, true}, 1, false},
      // Within the limits.
      {"Content-Length at the limit",
       {{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(atTheLimit.size()) + "\r\n\r\n", atTheLimit}},
       60, true},
      {"chunked body at the limit", {{chunkedAtTheLimit}}, 60, true},
  };
  for (const auto& c : cases) {
    RecordingHttpServer server;
    server.Queue(c.answer);
    CHttpAgent agent;
    ASSERT_TRUE(agent.SetTimeout(30));
    ASSERT_TRUE(agent.SetExchangeTimeLimit(c.timeLimitSeconds));
    std::string body;
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(agent.Get(kLoopback, server.port(), L"/report", body, nullptr), c.result) << c.name;
    ULONGLONG spent = GetTickCount64() - start;
    if (c.result) {
      EXPECT_EQ(body, atTheLimit) << c.name;
    } else {
      EXPECT_EQ(body, "") << c.name;
    }
    // Ended by the size limits, a client reads little of what an endless
    // server would send in the time limit (system buffers included).
    EXPECT_LT(server.bytesSent(), 64u << 20) << c.name;
    std::printf("%-34s %5llu ms, server sent %llu bytes\n", c.name, static_cast<unsigned long long>(spent),
                static_cast<unsigned long long>(server.bytesSent()));
  }
}

TEST_F(HttpAgentTest, ConnectingIsBoundedByTheTimeLimit) {
  // A listener that never accepts, its backlog filled: the system leaves
  // further connection attempts unanswered.
  net_testing::WinsockUser winsock;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  std::vector<SOCKET> fillers;
  for (int i = 0; i < 4; ++i) {
    SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long nonBlocking = 1;
    ioctlsocket(filler, FIONBIO, &nonBlocking);
    connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(filler);
  }
  CHttpAgent agent;
  ASSERT_TRUE(agent.SetExchangeTimeLimit(1));
  std::string body;
  ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(agent.Get(kLoopback, ntohs(address.sin_port), L"/", body, nullptr));
  std::printf("connect to a full backlog: %llu ms\n", static_cast<unsigned long long>(GetTickCount64() - start));
  for (SOCKET filler : fillers) closesocket(filler);
  closesocket(listener);
}

TEST_F(HttpAgentTest, ALargeBodyIsSentWholeThroughPartialSends) {
  // Far more than the socket takes at once, so that sends come back short.
  std::string large(4 << 20, 'p');
  RecordingHttpServer server;
  server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  CHttpAgent agent;
  std::string out;
  ASSERT_TRUE(agent.Post(kLoopback, server.port(), L"/upload", large, out, nullptr));
  EXPECT_EQ(out, "ok");
  const std::string request = OnlyRequest(server);
  ASSERT_GE(request.size(), large.size());
  EXPECT_EQ(request.size() - request.find("\r\n\r\n") - 4, large.size());
  EXPECT_TRUE(request.compare(request.size() - large.size(), large.size(), large) == 0);
}

TEST_F(HttpAgentTest, NothingListeningFails) {
  unsigned short port;
  {
    RecordingHttpServer gone;
    port = gone.port();
  }
  CHttpAgent agent;
  std::string body;
  EXPECT_FALSE(agent.Get(kLoopback, port, L"/", body, nullptr));
  EXPECT_FALSE(agent.Get(L"", port, L"/", body, nullptr));
  EXPECT_FALSE(agent.Get(L"300.1.1.1", port, L"/", body, nullptr));
}

TEST_F(HttpAgentTest, PostSendsTheBodyAndFollowsRedirectsWithIt) {
  RecordingHttpServer server;
  server.Queue("HTTP/1.1 303 See Other\r\nLocation: http://127.0.0.1:" + std::to_string(server.port()) +
               "/second\r\n\r\n");
  server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nstored");
  CHttpAgent agent;
  std::string out;
  ASSERT_TRUE(agent.Post(kLoopback, server.port(), L"/first", "a=1&b=2", out, nullptr));
  EXPECT_EQ(out, "stored");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0],
            "POST /first HTTP/1.1\r\nAccept: */*\r\nContent-Length: 7\r\nHost: 127.0.0.1\r\n"
            "User-Agent: CHttpAgent\r\n\r\na=1&b=2");
  EXPECT_EQ(server.requests()[1].substr(0, 23), "POST /second HTTP/1.1\r\n");
  EXPECT_EQ(server.requests()[1].substr(server.requests()[1].size() - 7), "a=1&b=2");
}

struct ProgressLog {
  std::vector<std::int32_t> percents;
  std::string pieces;
  std::int64_t lastReceived = -1;
  std::int64_t total = 0;
  int stopAfter = -1;  // calls before answering 0
};

int Progress(std::int32_t percent, std::int32_t, const char* piece, std::uint32_t length, std::int64_t received,
             std::int64_t total, void* user) {
  auto* log = static_cast<ProgressLog*>(user);
  log->percents.push_back(percent);
  if (piece) log->pieces.append(piece, length);
  log->lastReceived = received;
  log->total = total;
  return log->stopAfter < 0 || static_cast<int>(log->percents.size()) < log->stopAfter;
}

TEST_F(HttpAgentTest, GetToFileWritesTheBodyAndReportsProgress) {
  std::string content;
  for (int i = 0; i < 3000; ++i) content += static_cast<char>('a' + i % 26);
  RecordingHttpServer server;
  server.Queue(ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n", content.substr(0, 1000),
                               content.substr(1000)}});
  testing_support::TempFolder folder;
  std::wstring file = folder.Join(L"download.bin");
  CHttpAgent agent;
  ASSERT_TRUE(agent.SetChunkSize(512));
  ProgressLog log;
  ASSERT_TRUE(agent.GetToFile(kLoopback, server.port(), L"/file", file.c_str(), Progress, &log, nullptr));
  std::string written;
  ASSERT_TRUE(testing_support::ReadFileBytes(file, written));
  EXPECT_EQ(written, content);
  EXPECT_EQ(log.pieces, content);
  ASSERT_GE(log.percents.size(), 2u);
  EXPECT_EQ(log.percents.front(), 0);
  EXPECT_EQ(log.percents.back(), 100);
  EXPECT_EQ(log.lastReceived, 3000);
  EXPECT_EQ(log.total, 3000);
}

TEST_F(HttpAgentTest, ShortOrStoppedDownloadsFail) {
  testing_support::TempFolder folder;
  std::wstring file = folder.Join(L"short.bin");
  {
    RecordingHttpServer server;
    server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'h'));
    CHttpAgent agent;
    ASSERT_TRUE(agent.OpenRequest("127.0.0.1", server.port(), "GET", "/f", "HTTP/1.1"));
    ASSERT_TRUE(agent.SendRequest());
    ProgressLog log;
    EXPECT_FALSE(agent.DownloadToFile(file.c_str(), Progress, &log));
    ASSERT_FALSE(log.percents.empty());
    EXPECT_EQ(log.percents.back(), -1);
    EXPECT_EQ(log.lastReceived, 50);
  }
  {
    RecordingHttpServer server;
    server.Queue(ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", "01234", "56789"}});
    CHttpAgent agent;
    ASSERT_TRUE(agent.OpenRequest("127.0.0.1", server.port(), "GET", "/f", "HTTP/1.1"));
    ASSERT_TRUE(agent.SendRequest());
    ProgressLog log;
    log.stopAfter = 1;  // the opening call already says stop
    EXPECT_FALSE(agent.DownloadToFile(file.c_str(), Progress, &log));
    EXPECT_EQ(log.percents.size(), 1u);
    EXPECT_FALSE(agent.ReceiveBodyWithProgress(nullptr, nullptr));
  }
}

TEST_F(HttpAgentTest, GetToFileFailsWhenTheDownloadIsShort) {
  RecordingHttpServer server;
  server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'h'));
  testing_support::TempFolder folder;
  std::wstring file = folder.Join(L"short.bin");
  CHttpAgent agent;
  ProgressLog log;
  EXPECT_FALSE(agent.GetToFile(kLoopback, server.port(), L"/file", file.c_str(), Progress, &log, nullptr));
  ASSERT_FALSE(log.percents.empty());
  EXPECT_EQ(log.percents.back(), -1);
}

// A download counts its bytes against a length, so only a length that
// frames the body will do: chunks with a length beside them, or a length
// with junk after its digits, fail before anything is written.
TEST_F(HttpAgentTest, DownloadsNeedALengthThatFramesTheBody) {
  const char* const answers[] = {
      "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello",
  };
  testing_support::TempFolder folder;
  for (const char* answer : answers) {
    RecordingHttpServer server;
    server.Queue(answer);
    std::wstring file = folder.Join(L"framed.bin");
    CHttpAgent agent;
    ProgressLog log;
    EXPECT_FALSE(agent.GetToFile(kLoopback, server.port(), L"/file", file.c_str(), Progress, &log, nullptr)) << answer;
    EXPECT_TRUE(log.percents.empty()) << answer;
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << answer;
  }
}

TEST_F(HttpAgentTest, StepByStepRequestKeepsSurplusBytesBuffered) {
  RecordingHttpServer server;
  server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nX-Mixed-Case: Value\r\n\r\nabcdef");
  CHttpAgent agent;
  ASSERT_TRUE(agent.OpenRequest(L"127.0.0.1", server.port(), L"GET", L"/steps", L"HTTP/1.0"));
  ASSERT_TRUE(agent.AddRequestHeaderFormat("X-Count", "%d-%s", 42, "x"));
  ASSERT_TRUE(agent.AddRequestHeaderFormat(L"X-Wide", L"%d", 7));
  EXPECT_FALSE(agent.AddRequestHeaderFormat("", "%d", 1));
  EXPECT_FALSE(agent.AddRequestHeaderFormat("X-None", ""));
  ASSERT_TRUE(agent.SendRequest());
  EXPECT_FALSE(agent.ReceiveResponseHead()) << "the head was already read";
  EXPECT_EQ(agent.GetStatusCode(), 200);
  EXPECT_EQ(agent.GetContentLength(), 3);
  EXPECT_EQ(agent.GetResponseHeader("X-MIXED-case"), "Value");
  std::wstring wide;
  agent.GetResponseHeader(L"x-mixed-case", wide);
  EXPECT_EQ(wide, L"Value");
  EXPECT_EQ(agent.GetResponseHeader(""), "");
  std::string head;
  ASSERT_TRUE(agent.GetRawResponseHead(head));
  EXPECT_EQ(head, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nX-Mixed-Case: Value\r\n\r\n");

  std::string body;
  ASSERT_TRUE(agent.ReceiveBodyExact(body));
  EXPECT_EQ(body, "abc");
  char raw[2];
  EXPECT_EQ(agent.ReceiveRaw(raw, 2), 2);
  EXPECT_EQ(std::string(raw, 2), "de");
  EXPECT_EQ(agent.ReceiveRaw(raw, 0), -1);
  std::string rest;
  ASSERT_TRUE(agent.ReceiveSome(rest));
  EXPECT_EQ(rest, "f");
  EXPECT_EQ(agent.ReceiveRaw(raw, 2), 0) << "the server has closed";
  agent.Close();

  EXPECT_EQ(OnlyRequest(server), "GET /steps HTTP/1.0\r\nX-Count: 42-x\r\nX-Wide: 7\r\n\r\n");
}

// Bytes that do not start with a status line, or a head that frames its
// body two ways, are no answer: nothing of them is left to act on.
TEST_F(HttpAgentTest, AHeadThatIsNoAnswerLeavesNoStatusAndNoHeaders) {
  const char* const answers[] = {
      "X: 302 Found\r\nLocation: http://elsewhere.test/\r\n\r\n",
      "HTTP/1.1 302 Found\r\nLocation: http://elsewhere.test/\r\nContent-Length: 0\r\nContent-Length: 9\r\n\r\n",
  };
  for (const char* answer : answers) {
    RecordingHttpServer server;
    server.Queue(answer);
    CHttpAgent agent;
    ASSERT_TRUE(agent.OpenRequest("127.0.0.1", server.port(), "GET", "/", "HTTP/1.1"));
    EXPECT_FALSE(agent.SendRequest()) << answer;
    EXPECT_EQ(agent.GetStatusCode(), 404) << answer;
    EXPECT_EQ(agent.GetResponseHeader("location"), "") << answer;
    std::string head;
    EXPECT_FALSE(agent.GetRawResponseHead(head)) << answer;
  }
}

TEST_F(HttpAgentTest, NextResponseHeadComesFromTheBufferedBytes) {
  RecordingHttpServer server;
  server.Queue("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok");
  CHttpAgent agent;
  ASSERT_TRUE(agent.OpenRequest("127.0.0.1", server.port(), "PUT", "/x", "HTTP/1.1"));
  ASSERT_TRUE(agent.SendRequest());
  EXPECT_EQ(agent.GetStatusCode(), 100);
  ASSERT_TRUE(agent.ReceiveNextResponseHead());
  EXPECT_EQ(agent.GetStatusCode(), 201);
  std::string body;
  ASSERT_TRUE(agent.ReceiveBody(body));
  EXPECT_EQ(body, "ok");
}

TEST_F(HttpAgentTest, RawRequestsDirectAndThroughAProxy) {
  const std::string request = "GET /raw HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Raw: 1\r\n\r\n";
  {
    RecordingHttpServer server;
    server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nraw");
    CHttpAgent agent;
    ASSERT_TRUE(agent.SendRawRequest(L"127.0.0.1", server.port(), request.c_str()));
    ASSERT_TRUE(agent.ReceiveResponseHead());
    std::string body;
    ASSERT_TRUE(agent.ReceiveBody(body));
    EXPECT_EQ(body, "raw");
    EXPECT_EQ(OnlyRequest(server), request);
  }
  {
    RecordingHttpServer server;
    server.Queue("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nraw");
    TestHttpProxy proxy;
    CHttpAgent agent;
    agent.SetProxy("127.0.0.1", proxy.port(), "u", "p", "", false);
    ASSERT_TRUE(agent.SendRawRequest("127.0.0.1", server.port(), request.c_str()));
    ASSERT_TRUE(agent.ReceiveResponseHead());
    EXPECT_EQ(agent.GetStatusCode(), 200);
    EXPECT_EQ(OnlyRequest(proxy), "GET http://127.0.0.1:" + std::to_string(server.port()) +
                                       "/raw HTTP/1.1\r\nProxy-Connection: Keep-Alive\r\n"
                                       "Proxy-Authorization: Basic dTpw\r\nHost: 127.0.0.1\r\nX-Raw: 1\r\n\r\n");
    EXPECT_FALSE(agent.SendRawRequest("127.0.0.1", server.port(), "GET /no-blank-line HTTP/1.1\r\n"));
  }
}

TEST_F(HttpAgentTest, ReceiveBodyOfAnEmptyChunkedAnswerFails) {
  RecordingHttpServer server;
  server.Queue("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
  CHttpAgent agent;
  ASSERT_TRUE(agent.OpenRequest("127.0.0.1", server.port(), "GET", "/", "HTTP/1.1"));
  ASSERT_TRUE(agent.SendRequest());
  std::string body = "stale";
  EXPECT_FALSE(agent.ReceiveBody(body));
  EXPECT_EQ(body, "");
}

TEST_F(HttpAgentTest, ARefusedChunkSizeKeepsThePreviousOne) {
  RecordingHttpServer server;
  server.Queue("0123456789");
  CHttpAgent agent;
  ASSERT_TRUE(agent.SetChunkSize(3));
  EXPECT_FALSE(agent.SetChunkSize(0x200001));
  // Without a head read, every ReceiveSome is one receive of the chunk size.
  ASSERT_TRUE(agent.SendRawRequest("127.0.0.1", server.port(), "GET / HTTP/1.1\r\n\r\n"));
  std::string piece, all;
  ASSERT_TRUE(agent.ReceiveSome(piece));
  EXPECT_EQ(piece, "012");
  all = piece;
  while (agent.ReceiveSome(piece)) {
    EXPECT_LE(piece.size(), 3u);
    all += piece;
  }
  EXPECT_EQ(all, "0123456789");
}

TEST_F(HttpAgentTest, SettingsAndReferenceCounting) {
  auto* agent = new CHttpAgent;
  EXPECT_FALSE(agent->SetChunkSize(0x200001));
  EXPECT_FALSE(agent->SetChunkSize(0));
  EXPECT_TRUE(agent->SetChunkSize(0x200000));
  EXPECT_TRUE(agent->SetTimeout(5));
  EXPECT_FALSE(agent->SetExchangeTimeLimit(0));
  EXPECT_TRUE(agent->SetExchangeTimeLimit(1));
  EXPECT_FALSE(agent->OpenRequest("127.0.0.1", 80, "GET", "", "HTTP/1.1"));
  EXPECT_FALSE(agent->OpenRequest(nullptr, 80, "GET", "/", "HTTP/1.1"));
  EXPECT_EQ(agent->GetStatusCode(), 404) << "no status line yet";
  EXPECT_EQ(agent->AddRef(), 1);
  EXPECT_EQ(agent->AddRef(), 2);
  EXPECT_EQ(agent->Release(), 1);
  EXPECT_EQ(agent->Release(), 0);  // deleted here
}

}  // namespace
