#include "setup/engine/product_places.h"

#include "sys/files/known_folders.h"

const wchar_t kProductDisplayName[] = L"Zantic \x6E38\x620F\x6A21\x62DF\x5668";

std::wstring StartMenuFolder() {
  const std::wstring programs = GetCommonProgramsFolder();
  return programs.empty() ? std::wstring() : programs + L"\\Orvell\\" + kProductDisplayName;
}
