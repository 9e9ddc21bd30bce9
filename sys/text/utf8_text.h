#pragma once
// UTF-8 <-> UTF-16 without Win32, so that the parsers that use them build and
// run on any host. UTF-16 code units are held in std::wstring (one unit per
// element, also where wchar_t is wider than 16 bits).

#include <string>
#include <string_view>

// Strict: false for bytes that are not well-formed UTF-8 (overlong forms,
// encoded surrogates, values above U+10FFFF, cut-off sequences).
bool Utf8ToUtf16Strict(std::string_view bytes, std::wstring& units);

// Lenient: every ill-formed subsequence becomes U+FFFD, one per maximal
// subpart, as the system's conversion does.
std::wstring Utf8ToUtf16(std::string_view bytes);

// An unpaired surrogate becomes U+FFFD (EF BF BD), as the system's
// conversion does.
std::string Utf16ToUtf8(std::wstring_view units);
