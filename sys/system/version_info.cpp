#include "sys/system/version_info.h"
#include "sys/text/number_text.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace {

const wchar_t* const kStringNames[] = {
    L"Comments",     L"CompanyName",    L"FileDescription",  L"FileVersion",
    L"InternalName", L"LegalCopyright", L"LegalTrademarks",  L"OriginalFilename",
    L"ProductName",  L"ProductVersion", L"PrivateBuild",     L"SpecialBuild",
};

struct LanguageAndCodePage {
  WORD language;
  WORD codePage;
};

}  // namespace

bool GetFileVersionNumbers(const std::wstring& path, uint32_t& mostSignificant, uint32_t& leastSignificant) {
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
  if (size == 0) return false;
  std::vector<BYTE> block(size);
  void* root = nullptr;
  UINT rootLength = 0;
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\", &root, &rootLength) || rootLength < sizeof(VS_FIXEDFILEINFO)) {
    return false;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(root);
  if (fixed->dwSignature != 0xFEEF04BD) return false;
  mostSignificant = fixed->dwFileVersionMS;
  leastSignificant = fixed->dwFileVersionLS;
  return true;
}

bool GetFileVersionStrings(const std::wstring& path, VersionStrings& strings) {
  DWORD unused = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
  if (size == 0) return false;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return false;

  void* root = nullptr;
  UINT rootLength = 0;
  void* translations = nullptr;
  UINT translationsLength = 0;
  if (!VerQueryValueW(block.data(), L"\\", &root, &rootLength) ||
      !VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translations, &translationsLength) ||
      translationsLength < sizeof(LanguageAndCodePage)) {
    return false;
  }
  const auto* first = static_cast<const LanguageAndCodePage*>(translations);
  for (const wchar_t* name : kStringNames) {
    const std::wstring query = L"\\StringFileInfo\\" + HexText(first->language, 4, false) +
                               HexText(first->codePage, 4, false) + L"\\" + name;
    void* value = nullptr;
    UINT valueLength = 0;
    if (VerQueryValueW(block.data(), query.c_str(), &value, &valueLength) && value) {
      const auto* text = static_cast<const wchar_t*>(value);
      strings[name] = std::wstring(text, wcsnlen(text, valueLength));
    }
  }
  return true;
}
