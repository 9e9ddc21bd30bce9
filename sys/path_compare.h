#pragma once
#include <string>

// Whole-path comparison as Windows compares file names: letter case aside
// (all of Unicode, not only ASCII), separators as written.
bool IsSamePath(const std::wstring& a, const std::wstring& b);
