#pragma once
// Reads the strings of a version block (the VS_VERSIONINFO resource as
// GetFileVersionInfoW returns it). Pure logic: bytes in, strings out.

#include <cstddef>
#include <map>
#include <string>

// Adds every string of the first string table of "StringFileInfo" to
// `strings` by field name. False when the block is malformed or has no string
// table.
bool ReadVersionStrings(const unsigned char* block, size_t size, std::map<std::wstring, std::wstring>& strings);
