#pragma once
#include <string>

#include "sys/text/utf8_text.h"

// Text to standard output or standard error: UTF-16 to a Windows console,
// UTF-8 to a file, a pipe or a terminal of the build machine.
void PrintOut(const std::wstring& text);
void PrintError(const std::wstring& text);
inline std::wstring WideUtf8(const std::string& text) { return Utf8ToUtf16(text); }
inline std::string Utf8Of(const std::wstring& text) { return Utf16ToUtf8(text); }
