#include "net/report.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "net/http_agent.h"
#include "net/machine_id.h"
#include "net/proxy_settings.h"
#include "net/report_text.h"
#include "sys/conversion.h"
#include "sys/json_text.h"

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

void SendAndForget(const std::string& pathWithQuery) {
  ConversionPool pool;
  Json::Value ignored;
  SendReport(ToWide(pathWithQuery.c_str(), pool, CP_ACP), ignored);
}

}  // namespace

void WarmUpReports() {
  static std::atomic<bool> started{false};
  StatsEndpoint endpoint;
  if (!FindStatsEndpoint(endpoint) || started.exchange(true)) return;
  try {
    std::thread([] {
      GetMachineId();
      std::string settings;
      ReadUserProxySettings(settings);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the first report does it all itself.
  }
}

void ReportEvent(long operation, long version, long channel, long lValue, const wchar_t* md5, long error) {
  StatsEndpoint endpoint;
  if (!FindStatsEndpoint(endpoint)) return;
  ConversionPool pool;
  SendAndForget(
      FormatEventQuery(MachineIdText(), operation, version, lValue, channel, ToNarrow(md5, pool, CP_ACP), error));
}

void SendFeedback(const std::vector<int>& reasons, const std::vector<std::wstring>& comments) {
  StatsEndpoint endpoint;
  if ((reasons.empty() && comments.empty()) || !FindStatsEndpoint(endpoint)) return;
  std::vector<std::string> commentsUtf8;
  ConversionPool pool;
  for (const std::wstring& comment : comments) commentsUtf8.push_back(ToNarrow(comment.c_str(), pool, CP_UTF8));
  SendAndForget(FormatFeedbackQuery(MachineIdText(), reasons, commentsUtf8));
}

bool SendReport(const wchar_t* pathWithQuery, Json::Value& answer) {
  StatsEndpoint endpoint;
  if (!pathWithQuery || !FindStatsEndpoint(endpoint)) return false;
  CHttpAgent agent;
  ConversionPool pool;
  std::string body;
  if (!agent.Get(ToWide(endpoint.host.c_str(), pool, CP_ACP), endpoint.port, pathWithQuery, body, nullptr)) {
    return false;
  }
  if (body.empty()) return true;
  std::string json;
  return DecodeReportAnswer(body, json) && ParseJson(json, answer);
}
