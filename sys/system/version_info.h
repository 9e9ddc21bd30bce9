#pragma once
#include <cstdint>
#include <map>
#include <string>

using VersionStrings = std::map<std::wstring, std::wstring>;

// Fills `strings` with the standard version strings ("CompanyName",
// "FileVersion", "PrivateBuild", ...) of the file's first language and code
// page; names the file does not carry are left out. False when the file has
// no version resource with a translation table.
bool GetFileVersionStrings(const std::wstring& path, VersionStrings& strings);

// The file version of the fixed part of the file's version resource: its
// most and least significant halves (a.b and c.d of "a.b.c.d"). False when
// the file has no version resource.
bool GetFileVersionNumbers(const std::wstring& path, uint32_t& mostSignificant, uint32_t& leastSignificant);
