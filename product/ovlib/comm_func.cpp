#include "product/ovlib/comm_func.h"

#include <windows.h>

#include "product/trace/call_trace.h"

namespace {

constexpr wchar_t kProductKey[] = L"SOFTWARE\\Orvell\\ZanticGC";
constexpr wchar_t kThemeValue[] = L"Theme";
constexpr wchar_t kDefaultTheme[] = L"default";

// The theme text, or false when the value is absent or not a string.
bool ReadTheme(std::wstring& theme) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kProductKey, kThemeValue, RRF_RT_REG_SZ, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, kProductKey, kThemeValue, RRF_RT_REG_SZ, &type, &buffer[0], &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  // RegGetValueW guarantees the terminator; cut at it.
  buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
  theme = buffer;
  return true;
}

}  // namespace

std::wstring CCommFunc::GetGCTheme() {
  std::wstring theme;
  if (!ReadTheme(theme)) theme = kDefaultTheme;
  product_trace::Trace(L"CCommFunc::GetGCTheme", {theme});
  return theme;
}
