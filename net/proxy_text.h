#pragma once
// The texts of proxy discovery: the user's proxy server list, the answer of
// an automatic proxy script, and the proxy record that the HTTP client
// configures itself from. Pure code, no Win32.

#include <cstdint>
#include <string>

// The record that makes the client ask the automatic configuration for
// every request.
extern const char kAutomaticProxyRecord[];

// The proxy record for the user's settings (texts UTF-8): the automatic
// record when detection is on or a script address is set; otherwise the
// first entry of the proxy server list that names an HTTP proxy as
// "host:port" (a plain entry, or "http=host:port" of a per-scheme list); an
// empty text (direct connection) when there is none.
std::string ProxyRecordFromUserSettings(bool autoDetect, bool hasScriptUrl, const std::string& proxyServers);

// "host:port" with both parts present and the port's leading digits a number
// from 1 to 65535; whatever follows the digits is ignored.
bool ParseProxyHostPort(const std::string& text, std::string& host, std::uint16_t& port);

// The proxy of a script's answer ("host:port", possibly followed by ";" and
// further entries, or a per-scheme list starting with its http entry).
bool ParsePacProxyAnswer(const std::string& answer, std::string& host, std::uint16_t& port);

// What the client takes from a record.
struct ProxyRecord {
  std::string host;
  std::uint16_t port = 0;
  std::string user, password, domain;
  bool pac = false;
};

// False for an empty text, a text that is not a JSON object, or a "type"
// that is missing or not 0 or 1 (the HTTP proxy kinds).
bool ReadProxyRecord(const std::string& text, ProxyRecord& record);
