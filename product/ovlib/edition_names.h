#pragma once
// Display names of the product's editions by their theme key (the key that
// CCommFunc::GetGCTheme returns). Keys compare whole and case-sensitively;
// every other key is the standard edition.

#include <string>

inline const wchar_t* EditionDisplayName(const std::wstring& theme) {
  static const struct {
    const wchar_t* theme;
    const wchar_t* name;
  } kEditions[] = {
      {L"quenby", L"Quenby手游模拟器"},
      {L"tallis", L"Tallis手游助手"},
      {L"kestrel", L"Kestrel手游助手"},
      {L"5m5m", L"5m5m模拟器"},
  };
  for (const auto& edition : kEditions) {
    if (theme == edition.theme) return edition.name;
  }
  return L"Zantic 手游助手";
}
