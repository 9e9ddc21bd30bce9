// The registry key names come with the engines' headers, which need Windows
// Sockets before the other Windows headers.
#include <winsock2.h>

#include "setup/engine/registration_snapshot.h"

#include "setup/engine/post_install.h"
#include "sys/reg_key.h"

RegistrationSnapshot::Key RegistrationSnapshot::Read(HKEY root, const wchar_t* path) {
  Key key;
  RegKey opened;
  if (opened.Open(root, path, RegKey::kReadAccess) != ERROR_SUCCESS) return key;
  key.existed = true;
  DWORD count = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKeyW(opened.handle(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                       &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    return key;
  }
  for (DWORD index = 0; index < count; ++index) {
    Value value;
    std::wstring name(longestName + 1, L'\0');
    DWORD nameLength = longestName + 1;
    value.data.resize(longestData);
    DWORD dataSize = longestData;
    if (RegEnumValueW(opened.handle(), index, name.data(), &nameLength, nullptr, &value.type,
                      value.data.empty() ? nullptr : value.data.data(), &dataSize) != ERROR_SUCCESS) {
      continue;
    }
    value.name = name.substr(0, nameLength);
    value.data.resize(dataSize);
    key.values.push_back(std::move(value));
  }
  return key;
}

void RegistrationSnapshot::Write(HKEY root, const wchar_t* path, const Key& key) {
  if (!key.existed) return;
  RegKey created;
  if (created.Create(root, path) != ERROR_SUCCESS) return;
  for (const Value& value : key.values) {
    RegSetValueExW(created.handle(), value.name.c_str(), 0, value.type, value.data.empty() ? nullptr : value.data.data(),
                   static_cast<DWORD>(value.data.size()));
  }
}

void RegistrationSnapshot::Take() {
  uninstall_ = Read(HKEY_LOCAL_MACHINE, kUninstallKey);
  product_ = Read(HKEY_CURRENT_USER, kProductKey);
}

void RegistrationSnapshot::Restore() const {
  Write(HKEY_LOCAL_MACHINE, kUninstallKey, uninstall_);
  Write(HKEY_CURRENT_USER, kProductKey, product_);
}
