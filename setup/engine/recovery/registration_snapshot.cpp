/*
 * Reads the values of two registry keys into memory and later makes the keys match such a
 * recording. Take fills recorded_ through Read, one RecordedKey for the machine's key and one for
 * the user's. ApplyRegistration passes each recorded key to Apply, which deletes or rewrites it,
 * and flushes only after both are done.
 */
#include "setup/engine/recovery/registration_snapshot.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sys/system/reg_key.h"

const wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZanticGC";
const wchar_t kProductKey[] = L"SOFTWARE\\Orvell\\ZanticGC";

namespace {

const wchar_t kUninstallList[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t kProductParent[] = L"SOFTWARE\\Orvell";

RecordedKey Read(HKEY root, const wchar_t* path) {
  RecordedKey key;
  RegKey opened;
  if (opened.Open(root, path, RegKey::kReadAccess) != ERROR_SUCCESS) return key;
  // Set once the key opens, so that a key without values differs from a missing one: Apply creates
  // the first and deletes the second.
  key.existed = true;
  DWORD count = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKeyW(opened.handle(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                       &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    return key;
  }
  for (DWORD index = 0; index < count; ++index) {
    RecordedValue value;
    std::wstring name(longestName + 1, L'\0');
    // RegQueryInfoKeyW counts a name without its terminating zero, while RegEnumValueW needs room
    // for it: a longest name of 11 takes 12. The call overwrites the length, so it is set again
    // for each value.
    DWORD nameLength = longestName + 1;
    value.data.resize(longestData);
    DWORD dataSize = longestData;
    DWORD type = REG_NONE;
    if (RegEnumValueW(opened.handle(), index, name.data(), &nameLength, nullptr, &type,
                      value.data.empty() ? nullptr : reinterpret_cast<BYTE*>(value.data.data()),
                      &dataSize) != ERROR_SUCCESS) {
      continue;
    }
    value.name = name.substr(0, nameLength);
    value.type = type;
    // Cut from the key's longest data to what this value holds, so that Apply writes back no
    // padding.
    value.data.resize(dataSize);
    key.values.push_back(std::move(value));
  }
  return key;
}

// The names of the values a key holds now.
std::vector<std::wstring> ValueNames(HKEY key) {
  // Gathered in full before Apply deletes anything, since a deletion during enumeration shifts the
  // indexes and skips values.
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD length = 16384;
    if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

void Apply(HKEY root, const wchar_t* path, const RecordedKey& key) {
  if (!key.existed) {
    RegDeleteKeyW(root, path);
    return;
  }
  RegKey created;
  if (created.Create(root, path) != ERROR_SUCCESS) return;
  for (const std::wstring& name : ValueNames(created.handle())) {
    const bool recorded = std::any_of(key.values.begin(), key.values.end(),
                                      [&name](const RecordedValue& value) { return value.name == name; });
    // Must come before the writing below. Names are compared with exact case, but the registry
    // ignores case: a "channel" found for a recorded "Channel" is deleted here and then written
    // anew. In the other order the value just written would be lost.
    if (!recorded) RegDeleteValueW(created.handle(), name.c_str());
  }
  for (const RecordedValue& value : key.values) {
    RegSetValueExW(created.handle(), value.name.c_str(), 0, value.type,
                   value.data.empty() ? nullptr : reinterpret_cast<const BYTE*>(value.data.data()),
                   static_cast<DWORD>(value.data.size()));
  }
}

// Does nothing for a key that cannot be opened, such as one Apply has deleted; its deletion
// reaches the disk through the parent's flush.
void Flush(HKEY root, const wchar_t* path) {
  RegKey key;
  if (key.Open(root, path, RegKey::kReadAccess) == ERROR_SUCCESS) RegFlushKey(key.handle());
}

}  // namespace

void RegistrationSnapshot::Take() {
  recorded_.uninstall = Read(HKEY_LOCAL_MACHINE, kUninstallKey);
  recorded_.product = Read(HKEY_CURRENT_USER, kProductKey);
}


void ApplyRegistration(const RecordedRegistration& registration) {
  Apply(HKEY_LOCAL_MACHINE, kUninstallKey, registration.uninstall);
  Apply(HKEY_CURRENT_USER, kProductKey, registration.product);
  FlushRegistration();
}

void FlushRegistration() {
  // A deleted key is gone for good once the key that held it is flushed.
  Flush(HKEY_LOCAL_MACHINE, kUninstallKey);
  Flush(HKEY_LOCAL_MACHINE, kUninstallList);
  Flush(HKEY_CURRENT_USER, kProductKey);
  Flush(HKEY_CURRENT_USER, kProductParent);
}
