#pragma once
#include <string>

// Text to standard output or standard error: UTF-16 to a console, UTF-8 to a
// file or pipe.
void PrintOut(const std::wstring& text);
void PrintError(const std::wstring& text);
std::wstring WideUtf8(const std::string& text);
std::string Utf8Of(const std::wstring& text);
