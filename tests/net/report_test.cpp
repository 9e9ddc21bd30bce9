// The test's servers need Windows Sockets before the other Windows headers.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/machine_id.h"
#include "net/report.h"
#include "sys/text/base64.h"
#include "tests/net/service_answer.h"
#include "tests/net/loopback_servers.h"
#include "tests/net/user_proxy_settings.h"

namespace {

using net_testing::OnlyRequest;
using net_testing::RecordingHttpServer;
using net_testing::ScriptedAnswer;
using net_testing::ServiceAnswer;

const wchar_t kHostVariable[] = L"CORVANE_STATS_HOST";

// Narrowing character by character loses nothing, since the id is made of hex digits.
std::string MachineId() {
  std::wstring id = GetMachineId();
  return std::string(id.begin(), id.end());
}

// Reports go to a loopback service through the run-time host override, with
// no proxy in the way.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so no report goes out through
    // the user's real proxy.
    ASSERT_TRUE(settings_.WriteDirect());
    UseService(service_);
  }
  // Runs after a failed test too, so later code does not inherit the address of a server that is
  // gone.
  void TearDown() override { SetEnvironmentVariableW(kHostVariable, nullptr); }

  static void UseService(const RecordingHttpServer& service) {
    SetEnvironmentVariableW(kHostVariable, (L"127.0.0.1:" + std::to_wstring(service.port())).c_str());
  }
  // The path and query of the one request the service got.
  std::string OnlyRequestTarget() {
    std::string head = OnlyRequest(service_);
    EXPECT_EQ(head.compare(0, 4, "GET "), 0) << head;
    std::size_t end = head.find(" HTTP/1.1\r\n");
    // For "GET /a HTTP/1.1" the end is 6 and the result is "/a". A head that does not fit comes
    // back whole, so the failed comparison shows it.
    return end == std::string::npos ? head : head.substr(4, end - 4);
  }

  net_testing::UserProxySettingsScope settings_;
  RecordingHttpServer service_{ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}};
};

TEST_F(ReportTest, EventWithoutErrorNumber) {
  ReportEvent(kReportUninstall, 1207, 30001, 1, L"", 0);
  // The whole head is compared, so the order of the parameters and of the headers counts as well.
  EXPECT_EQ(OnlyRequest(service_), "GET /clt_v2_set?machid=" + MachineId() +
                                       "&plat=30&op=2&v=1207&l=1&c=30001&md5= HTTP/1.1\r\n"
                                       "Accept: */*\r\nHost: 127.0.0.1\r\nUser-Agent: CHttpAgent\r\n\r\n");
}

TEST_F(ReportTest, EventWithErrorNumber) {
  ReportEvent(kReportInstallOver, 1300, 45678, 1, L"", 6);
  EXPECT_EQ(OnlyRequestTarget(),
            "/clt_v2_set?machid=" + MachineId() + "&plat=30&op=3&v=1300&l=1&c=45678&md5=&e=6");
}

// Everything behind "&fb=" is taken as Base64, so the feedback must stay the last parameter.
std::string FeedbackJsonOf(const std::string& target) {
  const std::string prefix = "/clt_v2_fb?machid=" + MachineId() + "&plat=30&fb=";
  EXPECT_EQ(target.compare(0, prefix.size(), prefix), 0) << target;
  std::string json;
  EXPECT_TRUE(DecodeBase64(target.substr(prefix.size()), json)) << target;
  return json;
}

TEST_F(ReportTest, FeedbackWithReasonsOnly) {
  // A list left empty must not appear as a key in the JSON at all.
  SendFeedback({1, 3}, {});
  EXPECT_EQ(FeedbackJsonOf(OnlyRequestTarget()), "{\"check\":[1,3]}\n");
}

TEST_F(ReportTest, FeedbackWithAChineseComment) {
  // The text must arrive as raw UTF-8 and not as JSON escapes: 6E38, for one, becomes the bytes E6
  // B8 B8.
  SendFeedback({}, {L"\x6E38\x620F\x95EA\x9000"});  // 游戏闪退
  EXPECT_EQ(FeedbackJsonOf(OnlyRequestTarget()),
            "{\"feedback\":[\"\xE6\xB8\xB8\xE6\x88\x8F\xE9\x97\xAA\xE9\x80\x80\"]}\n");
}

TEST_F(ReportTest, EmptyFeedbackSendsNothing) {
  SendFeedback({}, {});
  EXPECT_EQ(service_.connectionCount(), 0);
}

TEST_F(ReportTest, EmptyHostSettingTurnsReportsOff) {
  // The service keeps running, so a report sent to it by mistake would still be counted.
  SetEnvironmentVariableW(kHostVariable, L"");
  ReportEvent(kReportFreshInstall, 1, 30001, 1, L"", 0);
  SendFeedback({2}, {L"slow"});
  Json::Value answer;
  EXPECT_FALSE(SendReport(L"/clt_v2_set?x=1", answer));
  EXPECT_EQ(service_.connectionCount(), 0);
}

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A body starts with a 4-byte size. The JSON has 23 bytes: a stated size of 30 still passes
// because the text parses, but 25 stated with nothing inflated fails. The bare prefix is built
// with an explicit length, as a plain literal would end at its first zero byte.
TEST_F(ReportTest, AnswersAreJudgedByTheirBody) {
  const std::string json = "{\"code\":0,\"next\":[1,2]}";
  const struct {
    const char* name;
    std::string response;
    bool result;
  } cases[] = {
      {"good answer", Ok(ServiceAnswer(static_cast<std::uint32_t>(json.size()), json)), true},
      {"empty body", Ok(""), true},
      {"zero-length prefix", Ok(ServiceAnswer(0, json)), false},
      {"oversized prefix", Ok(ServiceAnswer(0x4000001, json)), false},
      {"prefix only", Ok(std::string("\0\0\0\x10", 4)), false},
      {"inflates to something that is not JSON", Ok(ServiceAnswer(9, "not json!")), false},
      {"inflates to nothing, less than stated", Ok(ServiceAnswer(25, "")), false},
      {"inflates to less than stated", Ok(ServiceAnswer(static_cast<std::uint32_t>(json.size() + 7), json)), true},
      {"status other than 200", "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n", false},
  };
  for (const auto& c : cases) {
    // A new service per case holds exactly one queued answer; a second request would get the 404
    // fallback and also show up in OnlyRequest.
    RecordingHttpServer service;
    service.Queue(c.response);
    UseService(service);
    Json::Value answer;
    EXPECT_EQ(SendReport(L"/clt_v2_set?probe=1", answer), c.result) << c.name;
    // The conversion makes this compare the text; two char pointers would compare addresses.
    if (c.name == std::string("good answer")) {
      EXPECT_EQ(answer["code"].asInt(), 0);
      EXPECT_EQ(answer["next"].size(), 2u);
    }
    // The expected start is 29 characters long. It is checked for failing cases too, so a false
    // result must come from the answer and not from a request that was never sent.
    EXPECT_EQ(OnlyRequest(service).compare(0, 29, "GET /clt_v2_set?probe=1 HTTP/"), 0) << c.name;
  }
}

}  // namespace
