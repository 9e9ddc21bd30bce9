#pragma once
// The current user's proxy settings in the test prefix's registry, written
// the way Windows stores them. Every test process of the prefix shares them,
// so a scope holds a prefix-wide lock while it lives and puts the earlier
// values back at the end.

#include <windows.h>

#include <string>
#include <vector>

#include "sys/base/unique_handle.h"

namespace net_testing {

struct ProxySettings {
  bool autoDetect = false;
  std::string proxyServer;    // empty: no manual proxy
  std::string bypass;
  std::string autoConfigUrl;  // empty: no script
};

// The binary "DefaultConnectionSettings" value: version, change counter,
// flags (1 direct, 2 manual proxy, 4 script, 8 detection), the three
// length-prefixed texts and the zero-filled fields that follow them.
std::string EncodeConnectionSettings(const ProxySettings& settings, DWORD counter);

class UserProxySettingsScope {
 public:
  UserProxySettingsScope();
  ~UserProxySettingsScope();
  UserProxySettingsScope(const UserProxySettingsScope&) = delete;
  UserProxySettingsScope& operator=(const UserProxySettingsScope&) = delete;

  bool Write(const ProxySettings& settings);
  // No proxy, no detection: requests go straight to the server.
  bool WriteDirect() { return Write(ProxySettings{}); }

 private:
  struct SavedValue {
    HKEY key;
    std::wstring name;
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
  };
  void Save(HKEY key, const wchar_t* name);

  UniqueHandle mutex_;
  UniqueHkey settingsKey_;
  UniqueHkey connectionsKey_;
  std::vector<SavedValue> saved_;
  DWORD counter_ = 0x100;
};

}  // namespace net_testing
