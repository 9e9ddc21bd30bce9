#include "tools/corvane-pack/console_output.h"

#include <windows.h>

#include "sys/conversion.h"

namespace {
void Print(DWORD which, const std::wstring& text) {
  HANDLE out = GetStdHandle(which);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  DWORD done = 0, mode = 0;
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  } else {
    std::string bytes = Utf8Of(text);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }
}
}  // namespace

void PrintOut(const std::wstring& text) { Print(STD_OUTPUT_HANDLE, text); }
void PrintError(const std::wstring& text) { Print(STD_ERROR_HANDLE, text); }

std::wstring WideUtf8(const std::string& text) {
  ConversionPool pool;
  return ToWide(text.c_str(), pool, CP_UTF8);
}

std::string Utf8Of(const std::wstring& text) {
  ConversionPool pool;
  return ToNarrow(text.c_str(), pool, CP_UTF8);
}
