#include "setup/engine/registration.h"

#include <algorithm>
#include <cstdint>

#include "setup/engine/product_places.h"
#include "setup/engine/recovery/registration_snapshot.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/install_paths.h"
#include "setup/package/pe_image.h"
#include "setup/package/uninstaller_config.h"
#include "sys/system/reg_key.h"
#include "sys/system/version_info.h"
#include "sys/text/number_text.h"
#include "sys/text/utf8_text.h"

#ifndef CORVANE_PRODUCT_SITE
#define CORVANE_PRODUCT_SITE L"https://www.orvell-zantic.com/"
#endif

namespace {

constexpr DWORD kShortValueSize = 100;

LONG WriteDword(RegKey& key, const wchar_t* name, DWORD value) {
  return RegSetValueExW(key.handle(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

LONG DeleteRegistrationKey(HKEY root, const wchar_t* path) {
  const std::wstring full = path;
  const size_t at = full.rfind(L'\\');
  RegKey parent;
  LONG result = parent.Open(root, full.substr(0, at).c_str(), RegKey::kWriteAccess);
  if (result == ERROR_SUCCESS) result = parent.DeleteChild(full.substr(at + 1).c_str());
  return result;
}

std::wstring ReadShortString(HKEY root, const wchar_t* path, const wchar_t* name) {
  RegKey key;
  if (key.Open(root, path, RegKey::kReadAccess) != ERROR_SUCCESS) return {};
  wchar_t buffer[kShortValueSize] = {};
  DWORD count = kShortValueSize;
  if (key.ReadString(name, buffer, count) != ERROR_SUCCESS) return {};
  buffer[kShortValueSize - 1] = 0;
  return buffer;
}

EntryFacts InstalledEntryFacts(const InstallJob& job, const InstallManifest& manifest) {
  EntryFacts facts;
  uint32_t most = 0, least = 0;
  if (GetFileVersionNumbers(job.installFolder + L"\\" + kLauncherFileName, most, least))
    facts.displayVersion = Utf8ToUtf16(pe::VersionText(most, least));
  uint64_t bytes = 0;
  auto add = [&bytes](const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(WithBackslashes(file).c_str(), GetFileExInfoStandard, &data))
      bytes += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  };
  for (const std::wstring& file : manifest.Files()) add(file);
  add(UninstallerPathIn(job.installFolder));
  facts.estimatedKiB = static_cast<DWORD>(std::min<uint64_t>((bytes + 1023) / 1024, 0xFFFFFFFFu));
  SYSTEMTIME today;
  GetLocalTime(&today);
  facts.installDate = UnsignedDecimalText(today.wYear, 4) + UnsignedDecimalText(today.wMonth, 2) +
                      UnsignedDecimalText(today.wDay, 2);
  return facts;
}

LONG WriteRegistration(const InstallJob& job, long channel, const EntryFacts& facts) {
  const std::wstring uninstaller = QuotedProgramPath(UninstallerPathIn(job.installFolder));
  LONG failed = ERROR_SUCCESS;
  auto note = [&failed](LONG result) {
    if (failed == ERROR_SUCCESS) failed = result;
  };
  RegKey key;
  if (LONG created = key.Create(HKEY_LOCAL_MACHINE, kUninstallKey)) return created;
  note(key.WriteString(L"DisplayName", kProductDisplayName));
  note(key.WriteString(L"DisplayIcon", uninstaller.c_str()));
  note(key.WriteString(L"HelpLink", CORVANE_PRODUCT_SITE));
  note(key.WriteString(L"UninstallString", uninstaller.c_str()));
  note(key.WriteString(L"Publisher", PublisherForTheme(job.theme)));
  note(key.WriteString(L"Lang", L"2052"));
  note(WriteDword(key, L"Channel", static_cast<DWORD>(channel)));
  // The entry as deployment tools and Apps & Features read it. A version
  // left by an earlier installation must not stand for this one.
  if (facts.displayVersion.empty()) {
    RegDeleteValueW(key.handle(), L"DisplayVersion");
  } else {
    note(key.WriteString(L"DisplayVersion", facts.displayVersion.c_str()));
  }
  note(key.WriteString(L"InstallLocation", job.installFolder.c_str()));
  note(WriteDword(key, L"EstimatedSize", facts.estimatedKiB));
  note(key.WriteString(L"InstallDate", facts.installDate.c_str()));
  note(key.WriteString(L"QuietUninstallString", (uninstaller + L" /q").c_str()));
  note(WriteDword(key, L"NoModify", 1));
  note(WriteDword(key, L"NoRepair", 1));
  RegKey product;
  if (LONG created = product.Create(HKEY_CURRENT_USER, kProductKey)) return created;
  note(WriteDword(product, L"Channel", static_cast<DWORD>(channel)));
  note(product.WriteString(L"Theme", job.theme.c_str()));
  return failed;
}

std::wstring RegistrationText(const EntryFacts& facts) {
  return L"written (DisplayVersion " + (facts.displayVersion.empty() ? L"unknown" : facts.displayVersion) +
         L", EstimatedSize " + DecimalText(facts.estimatedKiB) + L" KiB, InstallDate " + facts.installDate + L")";
}

void RemoveRegistrationKeys(bool productKey, IRunLog& log) {
  const LONG removed = DeleteRegistrationKey(HKEY_LOCAL_MACHINE, kUninstallKey);
  if (productKey) DeleteRegistrationKey(HKEY_CURRENT_USER, kProductKey);
  FlushRegistration();
  log.Step(L"registration", removed == ERROR_SUCCESS          ? L"removed"
                            : removed == ERROR_FILE_NOT_FOUND ? L"none to remove"
                                                              : L"could not be removed (error " +
                                                                    DecimalText(removed) + L")");
}
