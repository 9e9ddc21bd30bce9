// The HTTP agent's sockets need their header before the other Windows headers.
#include <winsock2.h>

#include "net/report.h"

#include <windows.h>

#include <atomic>

#include "net/http_agent.h"
#include "net/machine_id.h"
#include "net/proxy_settings.h"
#include "net/report_text.h"
#include "sys/base/thread.h"
#include "sys/json/json_text.h"
#include "sys/text/conversion.h"

namespace {

const wchar_t kHostVariable[] = L"CORVANE_STATS_HOST";

struct StatsEndpoint {
  std::string host;
  std::uint16_t port = 80;
};

// False when reports are off (the override is set but empty) or the
// override cannot be read as a host.
bool FindStatsEndpoint(StatsEndpoint& endpoint) {
  std::string setting = CORVANE_STATS_HOST_DEFAULT;
  SetLastError(ERROR_SUCCESS);
  DWORD needed = GetEnvironmentVariableW(kHostVariable, nullptr, 0);
  if (needed > 0) {
    std::wstring value(needed, L'\0');
    DWORD length = GetEnvironmentVariableW(kHostVariable, &value[0], needed);
    value.resize(length < needed ? length : 0);
    ConversionPool pool;
    setting = ToNarrow(value.c_str(), pool, CP_ACP);
  } else if (GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    return false;  // set but empty: reports are off
  }
  return ParseStatsHost(setting, endpoint.host, endpoint.port);
}

std::string MachineIdText() {
  ConversionPool pool;
  return ToNarrow(GetMachineId().c_str(), pool, CP_ACP);
}

// GET of the path with query on the statistics host, and how it ended; the
// body of a 200 answer in `body`.
ReportOutcome Send(const wchar_t* pathWithQuery, std::string& body) {
  ReportOutcome outcome;
  StatsEndpoint endpoint;
  if (!pathWithQuery || !FindStatsEndpoint(endpoint)) return outcome;
  CHttpAgent agent;
  ConversionPool pool;
  if (agent.Get(ToWide(endpoint.host.c_str(), pool, CP_ACP), endpoint.port, pathWithQuery, body, nullptr)) {
    outcome.kind = ReportOutcome::kSent;
    return outcome;
  }
  // The client reads a missing status line as 404: only the head of an
  // HTTP answer has a status.
  std::string head;
  if (agent.GetRawResponseHead(head) && head.compare(0, 5, "HTTP/") == 0) outcome.httpStatus = agent.GetStatusCode();
  if (agent.TimeLimitReached()) {
    outcome.kind = ReportOutcome::kTimedOut;
  } else if (outcome.httpStatus != 0 && outcome.httpStatus != 200) {
    outcome.kind = ReportOutcome::kRefused;
  } else {
    outcome.kind = agent.ConnectionMade() ? ReportOutcome::kAnswerUnreadable : ReportOutcome::kNotReached;
  }
  return outcome;
}

ReportOutcome SendAndForget(const std::string& pathWithQuery) {
  ConversionPool pool;
  std::string ignored;
  return Send(ToWide(pathWithQuery.c_str(), pool, CP_ACP), ignored);
}

}  // namespace

void WarmUpReports() {
  static std::atomic<bool> started{false};
  StatsEndpoint endpoint;
  if (!FindStatsEndpoint(endpoint) || started.exchange(true)) return;
  // No thread to be had: the first report does it all itself.
  StartDetachedThread([] {
    GetMachineId();
    WarmUpProxySettings();
  });
}

ReportOutcome ReportEvent(long operation, long version, long channel, long lValue, const wchar_t* md5, long error) {
  StatsEndpoint endpoint;
  if (!FindStatsEndpoint(endpoint)) return {};
  ConversionPool pool;
  return SendAndForget(
      FormatEventQuery(MachineIdText(), operation, version, lValue, channel, ToNarrow(md5, pool, CP_ACP), error));
}

ReportOutcome SendFeedback(const std::vector<int>& reasons, const std::vector<std::wstring>& comments) {
  if (reasons.empty() && comments.empty()) return {ReportOutcome::kNothingToSend};
  StatsEndpoint endpoint;
  if (!FindStatsEndpoint(endpoint)) return {};
  std::vector<std::string> commentsUtf8;
  ConversionPool pool;
  for (const std::wstring& comment : comments) commentsUtf8.push_back(ToNarrow(comment.c_str(), pool, CP_UTF8));
  return SendAndForget(FormatFeedbackQuery(MachineIdText(), reasons, commentsUtf8));
}

bool SendReport(const wchar_t* pathWithQuery, Json::Value& answer) {
  std::string body;
  if (Send(pathWithQuery, body).kind != ReportOutcome::kSent) return false;
  if (body.empty()) return true;
  std::string json;
  return DecodeReportAnswer(body, json) && ParseJson(json, answer);
}
