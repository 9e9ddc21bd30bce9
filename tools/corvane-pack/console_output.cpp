/*
 * Sends wide text to a standard stream through one Print per platform, chosen at compile time
 * together with the matching kOut and kError, so the two public functions need no platform code.
 */
#include "tools/corvane-pack/console_output.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {
#ifdef _WIN32
void Print(DWORD which, const std::wstring& text) {
  HANDLE out = GetStdHandle(which);
  // A process without standard handles has nowhere to print, so the text is dropped.
  if (!out || out == INVALID_HANDLE_VALUE) return;
  DWORD done = 0, mode = 0;
  // GetConsoleMode fails for a file or pipe, which therefore gets UTF-8 bytes instead of UTF-16.
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  } else {
    std::string bytes = Utf8Of(text);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }
}
const auto kOut = STD_OUTPUT_HANDLE;
const auto kError = STD_ERROR_HANDLE;
#else
void Print(std::FILE* out, const std::wstring& text) {
  const std::string bytes = Utf8Of(text);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fflush(out);
}
std::FILE* const kOut = stdout;
std::FILE* const kError = stderr;
#endif
}  // namespace

void PrintOut(const std::wstring& text) { Print(kOut, text); }
void PrintError(const std::wstring& text) { Print(kError, text); }
