#pragma once
#include <string>

// Whole-path comparison as Windows compares file names: letter case aside
// (all of Unicode, not only ASCII), separators as written.
bool IsSamePath(const std::wstring& a, const std::wstring& b);

// True when `path` lies below `folder` (written without a trailing
// backslash): `folder`, a backslash, and at least one more character.
bool IsPathBelow(const std::wstring& path, const std::wstring& folder);
