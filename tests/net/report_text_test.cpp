#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/report_text.h"
#include "sys/text/base64.h"
#include "tests/net/service_answer.h"

namespace {

using net_testing::ServiceAnswer;

const char kMachine[] = "0123456789ABCDEF0123456789ABCDEF";

TEST(ReportText, EventQueries) {
  // "md5=" is written even when its text is empty, while "&e=" appears for 7 and -2 but is left
  // out for 0.
  EXPECT_EQ(FormatEventQuery(kMachine, 2, 1207, 1, 30001, "", 0),
            "/clt_v2_set?machid=0123456789ABCDEF0123456789ABCDEF&plat=30&op=2&v=1207&l=1&c=30001&md5=");
  EXPECT_EQ(FormatEventQuery(kMachine, 3, 0, 1, 45678, "", 7),
            "/clt_v2_set?machid=0123456789ABCDEF0123456789ABCDEF&plat=30&op=3&v=0&l=1&c=45678&md5=&e=7");
  EXPECT_EQ(FormatEventQuery(kMachine, 1, -1, 1, 30001, "abc", -2),
            "/clt_v2_set?machid=0123456789ABCDEF0123456789ABCDEF&plat=30&op=1&v=-1&l=1&c=30001&md5=abc&e=-2");
}

// Checks the fixed prefix and returns the decoded JSON. The query must be at least as long as the
// prefix, since substr throws on a shorter one; the empty query for two empty lists is therefore
// compared directly in the test below.
std::string FeedbackJson(const std::string& query) {
  const std::string prefix = std::string("/clt_v2_fb?machid=") + kMachine + "&plat=30&fb=";
  EXPECT_EQ(query.compare(0, prefix.size(), prefix), 0) << query;
  std::string json;
  EXPECT_TRUE(DecodeBase64(query.substr(prefix.size()), json)) << query;
  return json;
}

TEST(ReportText, FeedbackQueries) {
  // An empty list leaves out its key, numbers keep the caller's order ({5, 2} stays [5,2]), and
  // UTF-8 bytes pass unescaped while quotes gain a backslash.
  EXPECT_EQ(FeedbackJson(FormatFeedbackQuery(kMachine, {1, 3}, {})), "{\"check\":[1,3]}\n");
  EXPECT_EQ(FeedbackJson(FormatFeedbackQuery(kMachine, {}, {"\xE6\xB8\xB8\xE6\x88\x8F \"ok\""})),
            "{\"feedback\":[\"\xE6\xB8\xB8\xE6\x88\x8F \\\"ok\\\"\"]}\n");
  EXPECT_EQ(FeedbackJson(FormatFeedbackQuery(kMachine, {5, 2}, {"x"})), "{\"check\":[5,2],\"feedback\":[\"x\"]}\n");
  EXPECT_EQ(FormatFeedbackQuery(kMachine, {}, {}), "");
  // "+", "/" and "=" of the Base64 text stay as they are.
  EXPECT_EQ(FormatFeedbackQuery(kMachine, {1, 3}, {}),
            std::string("/clt_v2_fb?machid=") + kMachine + "&plat=30&fb=eyJjaGVjayI6WzEsM119Cg==");
}

TEST(ReportText, AnswerDecoding) {
  const std::string json = "{\"result\":0,\"msg\":\"ok\"}";
  const std::string good = ServiceAnswer(static_cast<std::uint32_t>(json.size()), json);
  std::string out;
  ASSERT_TRUE(DecodeReportAnswer(good, out));
  EXPECT_EQ(out, json);

  // The cut-off case loses only the last four bytes, which are the zlib stream's Adler-32
  // checksum, so a stream without its proper end is refused even though the compressed text is
  // complete. The last case needs its explicit size of 9, because the literal starts with zero
  // bytes.
  const struct {
    const char* name;
    std::string answer;
  } refused[] = {
      {"shorter than the prefix", good.substr(0, 3)},
      {"zero length", ServiceAnswer(0, json)},
      {"above 64 MiB", ServiceAnswer(kMaxAnswerLength + 1, json)},
      {"stated length too small", ServiceAnswer(static_cast<std::uint32_t>(json.size() - 1), json)},
      {"stream cut off", good.substr(0, good.size() - 4)},
      {"not zlib", std::string("\0\0\0\x05hello", 9)},
  };
  for (const auto& c : refused) EXPECT_FALSE(DecodeReportAnswer(c.answer, out)) << c.name;

  // Exactly 64 MiB is allowed.
  ASSERT_TRUE(DecodeReportAnswer(ServiceAnswer(kMaxAnswerLength, json), out));
  EXPECT_EQ(out, json);

  // Output that fills the stated length exactly, and one byte more, across
  // the steps in which the output grows.
  const std::string large(100000, 'x');
  ASSERT_TRUE(DecodeReportAnswer(ServiceAnswer(static_cast<std::uint32_t>(large.size()), large), out));
  EXPECT_EQ(out, large);
  // The stated length is an upper bound: for 100000 bytes of text, 99999 is refused, while 100001
  // is accepted and the output still ends at 100000.
  EXPECT_FALSE(DecodeReportAnswer(ServiceAnswer(static_cast<std::uint32_t>(large.size() - 1), large), out));
  ASSERT_TRUE(DecodeReportAnswer(ServiceAnswer(static_cast<std::uint32_t>(large.size() + 1), large), out));
  EXPECT_EQ(out, large);
  // A stream that holds less than stated is whole: it decodes to what it
  // holds, here nothing (a stated 25, then the stream of an empty text), and
  // the JSON step that follows refuses the empty text.
  ASSERT_TRUE(DecodeReportAnswer(std::string("\0\0\0\x19\x78\x9c\x03\0\0\0\0\x01", 12), out));
  EXPECT_EQ(out, "");
  // Here 123 bytes are stated and 23 are held; the output has 23, with no padding.
  ASSERT_TRUE(DecodeReportAnswer(ServiceAnswer(static_cast<std::uint32_t>(json.size() + 100), json), out));
  EXPECT_EQ(out, json);
  // Bytes after the end of the stream are left alone, as they always were.
  ASSERT_TRUE(DecodeReportAnswer(good + "trailing", out));
  EXPECT_EQ(out, json);
}

// A setting without a port gets 80. A given port must be all digits and lie in 1 to 65535, and the
// host before the colon must not be empty.
TEST(ReportText, HostSetting) {
  const struct {
    const char* setting;
    bool ok;
    const char* host;
    std::uint16_t port;
  } cases[] = {
      {"stats.orvell.test", true, "stats.orvell.test", 80},
      {"127.0.0.1:8081", true, "127.0.0.1", 8081},
      {"localhost:80", true, "localhost", 80},
      {"", false, "", 0},
      {":8080", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:8o", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host;
    std::uint16_t port = 0;
    ASSERT_EQ(ParseStatsHost(c.setting, host, port), c.ok) << c.setting;
    // After a refusal the host and port are not checked, so callers can't rely on what they hold
    // then.
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
}

TEST(ReportText, OutcomesForTheLogNeverCarryTheQuery) {
  // Whole strings are compared, so a query appended to a text would fail the case. Among refusals,
  // 302 has its own wording, while 503 and 404 differ only in the number.
  const struct {
    ReportOutcome outcome;
    const char* text;
  } cases[] = {
      {{ReportOutcome::kOff}, "not sent: reports are off"},
      {{ReportOutcome::kNothingToSend}, "nothing to send"},
      {{ReportOutcome::kSent}, "sent"},
      {{ReportOutcome::kRefused, 503}, "refused (HTTP 503)"},
      {{ReportOutcome::kRefused, 404}, "refused (HTTP 404)"},
      {{ReportOutcome::kRefused, 302}, "refused: redirected too often (HTTP 302)"},
      {{ReportOutcome::kTimedOut}, "timed out"},
      {{ReportOutcome::kNotReached}, "not sent: no connection to the service"},
      {{ReportOutcome::kAnswerUnreadable}, "failed: the service's answer could not be read"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportOutcomeText(c.outcome), c.text);
}

}  // namespace
