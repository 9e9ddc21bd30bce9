#pragma once
#include <string>

// The text without white space (blanks, tabs, line breaks) at either end.
std::wstring TrimWhiteSpace(const std::wstring& text);
