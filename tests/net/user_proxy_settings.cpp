/*
 * Replaces the current user's proxy settings while a scope lives and puts the earlier ones back
 * when it ends. The constructor takes a named mutex before it opens the two registry keys and
 * saves the five values that Write can change. Write then stores the settings in two forms, as the
 * binary block from EncodeConnectionSettings and as separate named values. The destructor restores
 * or deletes each saved value before it lets go of the mutex.
 */
#include "tests/net/user_proxy_settings.h"

namespace net_testing {

namespace {

const wchar_t kSettingsPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t kConnectionsPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
const wchar_t kConnectionValue[] = L"DefaultConnectionSettings";
const DWORD kSettingsVersion = 0x46;

// Low byte first, so 0x46 becomes the bytes 46 00 00 00.
void AppendDword(std::string& bytes, DWORD value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The length counts bytes and no terminator follows; an empty text is just four zero bytes.
void AppendText(std::string& bytes, const std::string& text) {
  AppendDword(bytes, static_cast<DWORD>(text.size()));
  bytes += text;
}

LONG SetBytes(HKEY key, const wchar_t* name, DWORD type, const void* data, size_t size) {
  return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
}

LONG SetText(HKEY key, const wchar_t* name, const std::string& text) {
  // Each char is widened on its own, so the text has to be ASCII.
  std::wstring wide(text.begin(), text.end());
  return SetBytes(key, name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

}  // namespace

std::string EncodeConnectionSettings(const ProxySettings& settings, DWORD counter) {
  // The direct bit is set in every case; a manual proxy with detection gives 1 | 2 | 8 = 11.
  DWORD flags = 1;
  if (!settings.proxyServer.empty()) flags |= 2;
  if (!settings.autoConfigUrl.empty()) flags |= 4;
  if (settings.autoDetect) flags |= 8;
  std::string bytes;
  AppendDword(bytes, kSettingsVersion);
  AppendDword(bytes, counter);
  AppendDword(bytes, flags);
  AppendText(bytes, settings.proxyServer);
  AppendText(bytes, settings.bypass);
  AppendText(bytes, settings.autoConfigUrl);
  bytes.append(32, '\0');
  return bytes;
}

UserProxySettingsScope::UserProxySettingsScope()
    : mutex_(CreateMutexW(nullptr, FALSE, L"CorvaneTestUserProxySettings")) {
  // An abandoned lock (a test process that crashed) is ours just the same.
  WaitForSingleObject(mutex_.get(), INFINITE);
  RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                  settingsKey_.put(), nullptr);
  RegCreateKeyExW(HKEY_CURRENT_USER, kConnectionsPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                  connectionsKey_.put(), nullptr);
  Save(connectionsKey_.get(), kConnectionValue);
  for (const wchar_t* name : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride", L"AutoConfigURL"}) {
    Save(settingsKey_.get(), name);
  }
}

// A mutex belongs to the thread that acquired it, so the scope must end on the thread that created
// it. Releasing it last keeps another process from saving the test's values as its originals.
UserProxySettingsScope::~UserProxySettingsScope() {
  for (const SavedValue& value : saved_) {
    if (value.present) {
      SetBytes(value.key, value.name.c_str(), value.type, value.data.data(), value.data.size());
    } else {
      RegDeleteValueW(value.key, value.name.c_str());
    }
  }
  ReleaseMutex(mutex_.get());
}

// Asks for the size first, then for the data. A value that can't be read stays marked as not
// present, which makes the destructor delete it.
void UserProxySettingsScope::Save(HKEY key, const wchar_t* name) {
  SavedValue value;
  value.key = key;
  value.name = name;
  DWORD size = 0;
  if (key && RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
    value.data.resize(size);
    value.present = RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &size) == ERROR_SUCCESS;
    value.data.resize(size);
  }
  saved_.push_back(value);
}

bool UserProxySettingsScope::Write(const ProxySettings& settings) {
  if (!settingsKey_ || !connectionsKey_) return false;
  // The counter rises before use, so the first block carries 0x101.
  std::string binary = EncodeConnectionSettings(settings, ++counter_);
  bool ok = SetBytes(connectionsKey_.get(), kConnectionValue, REG_BINARY, binary.data(), binary.size()) == 0;
  DWORD enable = settings.proxyServer.empty() ? 0 : 1;
  // The call stands left of "&& ok" so that it runs even after an earlier write has failed.
  ok = SetBytes(settingsKey_.get(), L"ProxyEnable", REG_DWORD, &enable, sizeof enable) == 0 && ok;
  auto setOrDelete = [&](const wchar_t* name, const std::string& text) {
    if (!text.empty()) return SetText(settingsKey_.get(), name, text) == 0;
    LONG result = RegDeleteValueW(settingsKey_.get(), name);
    // A value that was already missing is as good as deleted.
    return result == 0 || result == ERROR_FILE_NOT_FOUND;
  };
  ok = setOrDelete(L"ProxyServer", settings.proxyServer) && ok;
  ok = setOrDelete(L"ProxyOverride", settings.bypass) && ok;
  ok = setOrDelete(L"AutoConfigURL", settings.autoConfigUrl) && ok;
  return ok;
}

}  // namespace net_testing
