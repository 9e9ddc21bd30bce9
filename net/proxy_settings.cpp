#include "net/proxy_settings.h"

#include <windows.h>
#include <winhttp.h>

#include "net/proxy_text.h"
#include "sys/base/unique_handle.h"
#include "sys/text/conversion.h"

namespace {

using UniqueInternet = UniqueAny<HINTERNET, &WinHttpCloseHandle>;

// The user's configuration with every string it returns freed on the way out.
class UserProxyConfig {
 public:
  UserProxyConfig() { ok_ = WinHttpGetIEProxyConfigForCurrentUser(&config_) != FALSE; }
  ~UserProxyConfig() {
    for (LPWSTR text : {config_.lpszAutoConfigUrl, config_.lpszProxy, config_.lpszProxyBypass}) {
      if (text) GlobalFree(text);
    }
  }
  UserProxyConfig(const UserProxyConfig&) = delete;
  UserProxyConfig& operator=(const UserProxyConfig&) = delete;

  bool ok() const { return ok_; }
  bool autoDetect() const { return config_.fAutoDetect != FALSE; }
  const wchar_t* scriptUrl() const { return NonEmpty(config_.lpszAutoConfigUrl); }
  const wchar_t* proxyServers() const { return NonEmpty(config_.lpszProxy); }
  bool automatic() const { return autoDetect() || scriptUrl(); }

 private:
  static const wchar_t* NonEmpty(const wchar_t* text) { return text && *text ? text : nullptr; }

  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config_ = {};
  bool ok_ = false;
};

// Where detection (DHCP, then DNS) finds the network's proxy script; empty
// when it finds none. Asked of the network once a run: detection is the
// slow part of automatic configuration (under Wine 20 ms when nothing
// answers, on a real network up to seconds), and each report would repeat
// it; the script itself is still fetched and asked for every request.
const std::wstring& DiscoveredScriptUrl() {
  static const std::wstring url = [] {
    std::wstring found;
    LPWSTR text = nullptr;
    if (WinHttpDetectAutoProxyConfigUrl(WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A, &text) &&
        text)
      found = text;
    if (text) GlobalFree(text);
    return found;
  }();
  return url;
}

// The proxy text that WinHTTP chose for the URL; empty for a direct
// connection or any failure.
std::wstring AskWinHttpForProxy(const UserProxyConfig& config, const wchar_t* url) {
  const wchar_t* script = config.scriptUrl();
  if (!script) {
    script = DiscoveredScriptUrl().c_str();
    if (!*script) return std::wstring();
  }
  WINHTTP_AUTOPROXY_OPTIONS options = {};
  options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
  options.lpszAutoConfigUrl = script;
  // The script's host does not get the user's logon when it asks for it:
  // the program runs as administrator, and any host on the network can be
  // the one that proxy discovery finds.
  options.fAutoLogonIfChallenged = FALSE;

  UniqueInternet session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!session) return std::wstring();
  WINHTTP_PROXY_INFO info = {};
  std::wstring proxy;
  if (WinHttpGetProxyForUrl(session.get(), url, &options, &info)) {
    if (info.lpszProxy) proxy = info.lpszProxy;
  }
  if (info.lpszProxy) GlobalFree(info.lpszProxy);
  if (info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);
  return proxy;
}

}  // namespace

void ReadUserProxySettings(std::string& record) {
  record.clear();
  UserProxyConfig config;
  if (!config.ok()) return;
  ConversionPool pool;
  record = ProxyRecordFromUserSettings(config.autoDetect(), config.scriptUrl() != nullptr,
                                       config.proxyServers() ? ToNarrow(config.proxyServers(), pool, CP_UTF8) : "");
}

bool ResolvePacProxy(const char* url, std::string& host, std::uint16_t& port) {
  UserProxyConfig config;
  if (!url || !config.ok() || !config.automatic()) return false;
  ConversionPool pool;
  std::wstring proxy = AskWinHttpForProxy(config, ToWide(url, pool, CP_ACP));
  if (proxy.empty()) return false;
  std::string parsedHost;
  std::uint16_t parsedPort = 0;
  if (!ParsePacProxyAnswer(ToNarrow(proxy.c_str(), pool, CP_ACP), parsedHost, parsedPort)) return false;
  host = parsedHost;
  port = parsedPort;
  return true;
}

void WarmUpProxySettings() {
  UserProxyConfig config;
  if (config.ok() && config.autoDetect() && !config.scriptUrl()) DiscoveredScriptUrl();
}
