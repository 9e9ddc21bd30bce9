#include "net/proxy_text.h"

#include <json/value.h>

#include <cstring>

#include "net/http_head.h"
#include "sys/json/json_text.h"

const char kAutomaticProxyRecord[] = "{\"type\":0, \"host\":\"\", \"port\":0, \"pac\":true}";

namespace {

// Lowercase, and compared exactly: the callers of ParseEntry lower the text first.
const char kHttpScheme[] = "http=";

bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// An entry of the user's list or of a script's answer: a plain "host:port",
// or the http entry of a per-scheme list. Entries for other schemes (https=,
// ftp=, socks=) name no HTTP proxy.
bool ParseEntry(const std::string& entry, std::string& host, std::uint16_t& port) {
  if (entry.find('=') == std::string::npos) return ParseProxyHostPort(entry, host, port);
  if (!StartsWith(entry, kHttpScheme)) return false;
  return ParseProxyHostPort(entry.substr(std::strlen(kHttpScheme)), host, port);
}

}  // namespace

// Host and port are written only on success. The first colon splits the text, so
// "proxy:8080;other:80" gives "proxy" and 8080.
bool ParseProxyHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  unsigned long value = 0;
  std::size_t i = colon + 1;
  // Stopping once the value passes 65535 keeps a long run of digits from overflowing it.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= 65535; ++i) value = value * 10 + (text[i] - '0');
  if (i == colon + 1 || value == 0 || value > 65535) return false;
  host = text.substr(0, colon);
  port = static_cast<std::uint16_t>(value);
  return true;
}

std::string ProxyRecordFromUserSettings(bool autoDetect, bool hasScriptUrl, const std::string& proxyServers) {
  if (autoDetect || hasScriptUrl) return kAutomaticProxyRecord;
  std::string list = ToLowerAscii(proxyServers);
  std::size_t start = 0;
  while (start < list.size()) {
    // For "https=a:443;http=b:8080" the first entry is refused and the second gives b and 8080.
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string host;
    std::uint16_t port = 0;
    if (ParseEntry(list.substr(start, end - start), host, port)) {
      Json::Value record(Json::objectValue);
      record["type"] = 0;
      record["host"] = host;
      record["port"] = port;
      record["pac"] = false;
      return WriteCompactJson(record);
    }
    start = end + 1;
  }
  return std::string();
}

bool ParsePacProxyAnswer(const std::string& answer, std::string& host, std::uint16_t& port) {
  // The answer is not split at semicolons; the port's digits simply end at the first one.
  return ParseEntry(ToLowerAscii(answer), host, port);
}

bool ReadProxyRecord(const std::string& text, ProxyRecord& record) {
  Json::Value value;
  if (text.empty() || !ParseJson(text, value) || !value.isObject()) return false;
  const Json::Value& type = value["type"];
  // A missing key reads as null, which is not integral, so the test also refuses that before
  // asInt64 runs.
  if (!type.isIntegral() || (type.asInt64() != 0 && type.asInt64() != 1)) return false;
  // A missing or non-string member becomes an empty text and does not refuse the record.
  auto textOf = [&](const char* key) {
    const Json::Value& member = value[key];
    return member.isString() ? member.asString() : std::string();
  };
  record.host = textOf("host");
  record.user = textOf("user");
  record.password = textOf("password");
  record.domain = textOf("domain");
  const Json::Value& port = value["port"];
  record.port = port.isIntegral() ? static_cast<std::uint16_t>(port.asInt64() & 0xFFFF) : 0;
  const Json::Value& pac = value["pac"];
  record.pac = pac.isBool() && pac.asBool();
  return true;
}
