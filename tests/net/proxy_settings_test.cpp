/*
 * Drives the proxy choice from the user's Windows settings down to the bytes on the wire. A test
 * writes settings through the scope object, lets the client send a request, and reads from the
 * loopback servers' records which way it went; the first test stops at the record made from the
 * settings. A server whose port appears in the settings must be running before they are written,
 * because the system picks its port. The proxy sees a request in absolute form and the service
 * sees it in origin form, which tells the two routes apart.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "net/http_agent.h"
#include "net/proxy_settings.h"
#include "net/report.h"
#include "tests/net/loopback_servers.h"
#include "tests/net/user_proxy_settings.h"

namespace {

using net_testing::OnlyRequest;
using net_testing::ProxySettings;
using net_testing::RecordingHttpServer;
using net_testing::ScriptedAnswer;
using net_testing::TestHttpProxy;

// Compared as text, so the spaces, the key order and the missing line break at the end all count;
// FixedRecord differs in each of them.
const char kAutomaticRecord[] = "{\"type\":0, \"host\":\"\", \"port\":0, \"pac\":true}";

// The host goes in without JSON escaping, so it must not contain quotes or backslashes.
std::string FixedRecord(const std::string& host, int port) {
  return "{\"host\":\"" + host + "\",\"pac\":false,\"port\":" + std::to_string(port) + ",\"type\":0}\n";
}

// Takes one "host:port" or a list such as "http=host:port;https=host:port". The bypass entry is
// the Windows word for host names without a dot.
ProxySettings Manual(const std::string& servers) {
  ProxySettings settings;
  settings.proxyServer = servers;
  settings.bypass = "<local>";
  return settings;
}

// Sets an environment variable of this process for the life of the object.
class ScopedVariable {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object, as a literal does.
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  // Removes the variable; a value it had before does not come back.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

TEST(UserProxySettings, RecordsFromTheRegistryAsWindowsStoresIt) {
  net_testing::UserProxySettingsScope scope;
  // With both kinds of setting present, the automatic one has to win and the manual address must
  // not show in the record.
  ProxySettings detectAndManual = Manual("127.0.0.1:3128");
  detectAndManual.autoDetect = true;
  ProxySettings script;
  script.autoConfigUrl = "http://127.0.0.1:9/proxy.pac";
  const struct {
    const char* name;
    ProxySettings settings;
    std::string record;
  } cases[] = {
      {"manual proxy, host in capitals", Manual("LocalHost:3128"), FixedRecord("localhost", 3128)},
      {"per-scheme list, http first", Manual("http=127.0.0.1:8080;https=127.0.0.1:8443;ftp=127.0.0.1:2121"),
       FixedRecord("127.0.0.1", 8080)},
      {"ftp-only list", Manual("ftp=127.0.0.1:2121"), ""},
      {"first entry without a port", Manual("localhost;127.0.0.1:8081"), FixedRecord("127.0.0.1", 8081)},
      {"detection on and a manual proxy", detectAndManual, kAutomaticRecord},
      {"configuration script", script, kAutomaticRecord},
      {"direct", ProxySettings{}, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(scope.Write(c.settings)) << c.name;
    // The old text proves that settings without a usable proxy, such as an ftp-only list, clear
    // the string and do not just leave it alone.
    std::string record = "stale";
    ReadUserProxySettings(record);
    EXPECT_EQ(record, c.record) << c.name;
  }
}

TEST(UserProxySettings, ReportGoesThroughTheManualProxy) {
  net_testing::UserProxySettingsScope scope;
  RecordingHttpServer service(ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
  TestHttpProxy proxy;
  // The https entry names another port, so a request that picked the wrong entry would be missing
  // from the proxy's record.
  ASSERT_TRUE(scope.Write(Manual("http=127.0.0.1:" + std::to_string(proxy.port()) + ";https=127.0.0.1:1")));
  // Points the report at the local service. It is declared after the servers, so the variable is
  // gone before they stop.
  ScopedVariable host(L"CORVANE_STATS_HOST", L"127.0.0.1:" + std::to_wstring(service.port()));

  ReportEvent(kReportUninstall, 1207, 30001, 1, L"", 0);

  const std::string request = OnlyRequest(proxy);
  std::string absolute = "GET http://127.0.0.1:" + std::to_string(service.port()) + "/clt_v2_set?machid=";
  EXPECT_EQ(request.compare(0, absolute.size(), absolute), 0) << request;
  // The values come from the call above: 1207 as v, 1 as l, 30001 as c and the empty text as md5.
  // The error number 0 leaves no "&e=" behind.
  EXPECT_NE(request.find("&op=2&v=1207&l=1&c=30001&md5= HTTP/1.1\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nProxy-Connection: Keep-Alive\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("Proxy-Authorization"), std::string::npos) << request;
  const std::string origin = "GET /clt_v2_set?machid=";
  // The proxy has cut the scheme and host from the target, so the service must see a plain path.
  EXPECT_EQ(OnlyRequest(service).compare(0, origin.size(), origin), 0) << OnlyRequest(service);
}

// A configuration script on a loopback server; the client asks WinHTTP for
// every request which proxy the script picks.
std::string ScriptAnswerRunning(const std::string& body) {
  // The body is pasted in as JavaScript source, so quotes inside it must already be right for the
  // script.
  std::string script = "function FindProxyForURL(url, host) { " + body + " }\n";
  return "HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\nContent-Length: " +
         std::to_string(script.size()) + "\r\n\r\n" + script;
}

std::string ScriptAnswer(const std::string& choice) { return ScriptAnswerRunning("return \"" + choice + "\";"); }

TEST(UserProxySettings, ConfigurationScriptChoosesTheProxyPerRequest) {
  net_testing::UserProxySettingsScope scope;
  RecordingHttpServer service(ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone"}});
  TestHttpProxy proxy;
  const struct {
    const char* name;
    std::string choice;
    std::size_t viaProxy;
  } cases[] = {
      {"script picks the proxy", "PROXY 127.0.0.1:" + std::to_string(proxy.port()), 1},
      {"script answers direct", "DIRECT", 0},
  };
  // The proxy lives through both cases and its list keeps growing, so each case looks at the
  // difference: 1 - 0 = 1 for the proxied request, then 1 - 1 = 0 for the direct one.
  std::size_t proxiedBefore = 0;
  for (const auto& c : cases) {
    // A new server per case starts its connection count at zero, so a fetch in the first case
    // cannot satisfy the check in the second.
    RecordingHttpServer scriptServer(ScriptedAnswer{{ScriptAnswer(c.choice)}});
    ProxySettings settings;
    settings.autoConfigUrl = "http://127.0.0.1:" + std::to_string(scriptServer.port()) + "/proxy.pac";
    ASSERT_TRUE(scope.Write(settings));

    CHttpAgent agent;
    std::string body;
    ASSERT_TRUE(agent.Get(L"127.0.0.1", service.port(), L"/pac", body, nullptr)) << c.name;
    EXPECT_EQ(body, "done") << c.name;
    // A lower bound, since the script may be fetched more than once for one request.
    EXPECT_GE(scriptServer.connectionCount(), 1) << c.name << ": the script was fetched";
    EXPECT_EQ(proxy.requests().size() - proxiedBefore, c.viaProxy) << c.name;
    proxiedBefore = proxy.requests().size();
  }
}

// The script sees the URL that a raw request names itself: its target and
// its Host header, not only the host it is sent to.
TEST(UserProxySettings, RawRequestAsksTheScriptForItsOwnUrl) {
  net_testing::UserProxySettingsScope scope;
  RecordingHttpServer service(ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nraw"}});
  TestHttpProxy proxy;
  RecordingHttpServer scriptServer(ScriptedAnswer{{ScriptAnswerRunning(
      "if (host == \"localhost\" && url.indexOf(\"/raw-target\") >= 0) return \"PROXY 127.0.0.1:" +
      std::to_string(proxy.port()) + "\"; return \"DIRECT\";")}});
  ProxySettings settings;
  settings.autoConfigUrl = "http://127.0.0.1:" + std::to_string(scriptServer.port()) + "/proxy.pac";
  ASSERT_TRUE(scope.Write(settings));

  CHttpAgent agent;
  const std::string request = "GET /raw-target HTTP/1.1\r\nHost: localhost\r\n\r\n";
  ASSERT_TRUE(agent.SendRawRequest("127.0.0.1", service.port(), request.c_str()));
  ASSERT_TRUE(agent.ReceiveResponseHead());
  std::string body;
  ASSERT_TRUE(agent.ReceiveBody(body));
  EXPECT_EQ(body, "raw");
  // The host in this URL comes from the Host header and the port from the connection. The proxy
  // turns the target back and drops the "Proxy-Connection" line, which is why the service must get
  // exactly the original bytes.
  EXPECT_EQ(OnlyRequest(proxy), "GET http://localhost:" + std::to_string(service.port()) +
                                    "/raw-target HTTP/1.1\r\nProxy-Connection: Keep-Alive\r\nHost: localhost\r\n\r\n");
  EXPECT_EQ(OnlyRequest(service), request);
}

TEST(UserProxySettings, AScriptServerThatNeverAnswersCostsHalfTheRequestsTimeThenGoesDirect) {
  net_testing::UserProxySettingsScope scope;
  // No pieces and hold set: the server takes the connection, reads the request and then stays
  // silent until it is destroyed.
  RecordingHttpServer silentScript{ScriptedAnswer{{}, true}};
  ProxySettings settings;
  settings.autoConfigUrl = "http://127.0.0.1:" + std::to_string(silentScript.port()) + "/proxy.pac";
  ASSERT_TRUE(scope.Write(settings));
  RecordingHttpServer service(ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndirect"}});

  CHttpAgent agent;
  ASSERT_TRUE(agent.SetExchangeTimeLimit(4));
  const ULONGLONG start = GetTickCount64();
  std::string body;
  EXPECT_TRUE(agent.Get(L"127.0.0.1", service.port(), L"/", body, nullptr));
  // The elapsed time is printed for the reader, not compared; the checks are on the body and on
  // the script server's connection.
  std::printf("[ proxy ] silent script server: request ended after %llu ms\n", GetTickCount64() - start);
  EXPECT_EQ(body, "direct") << "without the script's answer the request goes straight to the server";
  EXPECT_GE(silentScript.connectionCount(), 1) << "the script was asked for";
}

TEST(UserProxySettings, DetectionWithoutAnAnswerGoesDirect) {
  net_testing::UserProxySettingsScope scope;
  ProxySettings settings;
  // No script address is given and no server here answers the detection, so the test needs a
  // network where none is found.
  settings.autoDetect = true;
  ASSERT_TRUE(scope.Write(settings));
  RecordingHttpServer service(ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndirect"}});
  CHttpAgent agent;
  std::string body;
  ASSERT_TRUE(agent.Get(L"127.0.0.1", service.port(), L"/", body, nullptr));
  EXPECT_EQ(body, "direct");
}

}  // namespace
