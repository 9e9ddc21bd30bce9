#include "sys/system/reg_key.h"

#include <cwchar>
#include <utility>

namespace {

constexpr REGSAM kViewMask = KEY_WOW64_32KEY | KEY_WOW64_64KEY;  // 0x300

using RegDeleteKeyExFunction = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

// RegDeleteKeyExW does not exist on 32-bit Windows XP, so it is looked up
// once per process; without it the plain deletion (current view) is used.
RegDeleteKeyExFunction DeleteKeyExFunction() {
  static const RegDeleteKeyExFunction function = [] {
    HMODULE advapi = GetModuleHandleW(L"Advapi32.dll");
    return advapi ? reinterpret_cast<RegDeleteKeyExFunction>(
                        reinterpret_cast<void*>(GetProcAddress(advapi, "RegDeleteKeyExW")))
                  : nullptr;
  }();
  return function;
}

}  // namespace

RegKey::RegKey(RegKey&& other) noexcept
    : key_(std::move(other.key_)), view_flags_(std::exchange(other.view_flags_, 0)) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    key_ = std::move(other.key_);
    view_flags_ = std::exchange(other.view_flags_, 0);
  }
  return *this;
}

LONG RegKey::Open(HKEY root, const wchar_t* subkey, REGSAM access) {
  HKEY opened = nullptr;
  LONG result = RegOpenKeyExW(root, subkey, 0, access, &opened);
  if (result != ERROR_SUCCESS) return result;
  key_.reset(opened);
  view_flags_ = access & kViewMask;
  return ERROR_SUCCESS;
}

LONG RegKey::Create(HKEY root, const wchar_t* subkey) {
  HKEY created = nullptr;
  LONG result = RegCreateKeyExW(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr,
                                &created, nullptr);
  if (result != ERROR_SUCCESS) return result;
  key_.reset(created);
  view_flags_ = 0;
  return ERROR_SUCCESS;
}

LONG RegKey::Close() {
  view_flags_ = 0;
  if (!key_) return ERROR_SUCCESS;
  return RegCloseKey(key_.release());
}

LONG RegKey::WriteString(const wchar_t* name, const wchar_t* text) {
  if (!text) return ERROR_INVALID_DATA;
  size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  if (bytes > MAXDWORD) return ERROR_INVALID_DATA;
  return RegSetValueExW(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(bytes));
}

LONG RegKey::ReadString(const wchar_t* name, wchar_t* buffer, DWORD& count) {
  DWORD capacity = count;
  count = 0;
  if (capacity > MAXDWORD / sizeof(wchar_t)) capacity = MAXDWORD / sizeof(wchar_t);
  DWORD type = 0;
  DWORD bytes = capacity * sizeof(wchar_t);
  LONG result = RegQueryValueExW(key_.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  if (result != ERROR_SUCCESS) return result;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  if (buffer) {
    if (bytes == 0) {
      if (capacity > 0) buffer[0] = L'\0';
    } else if (bytes % sizeof(wchar_t) != 0 || buffer[bytes / sizeof(wchar_t) - 1] != L'\0') {
      return ERROR_INVALID_DATA;
    }
  }
  count = bytes / sizeof(wchar_t);
  return ERROR_SUCCESS;
}

LONG RegKey::ReadDword(const wchar_t* name, DWORD& value) {
  DWORD type = 0;
  DWORD read = 0;
  DWORD bytes = sizeof read;
  LONG result = RegQueryValueExW(key_.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &bytes);
  if (result != ERROR_SUCCESS) return result;
  // A short REG_DWORD would leave bytes of the result undefined.
  if (type != REG_DWORD || bytes != sizeof read) return ERROR_INVALID_DATA;
  value = read;
  return ERROR_SUCCESS;
}

LONG RegKey::DeleteChild(const wchar_t* name) {
  if (RegDeleteKeyExFunction deleteKeyEx = DeleteKeyExFunction()) {
    return deleteKeyEx(key_.get(), name, view_flags_, 0);
  }
  return RegDeleteKeyW(key_.get(), name);
}
