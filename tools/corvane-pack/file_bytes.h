#pragma once
#include <string>

// Reads or writes a whole file; false on failure.
bool ReadWholeFileBytes(const std::wstring& path, std::string& bytes);
bool WriteWholeFileBytes(const std::wstring& path, const std::string& bytes);
