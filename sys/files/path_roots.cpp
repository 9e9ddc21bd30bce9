#include "sys/files/path_roots.h"

#include <cwctype>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool StartsWithFolded(const std::wstring& text, size_t at, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (at + i >= text.size() || std::towupper(text[at + i]) != std::towupper(prefix[i])) return false;
  }
  return true;
}

bool IsDriveLetterColon(const std::wstring& text, size_t at) {
  return at + 1 < text.size() && std::iswalpha(text[at]) && text[at + 1] == L':' &&
         (at + 2 == text.size() || IsSeparator(text[at + 2]));
}

// The names between separators from `at` on, empty ones skipped.
size_t CountComponents(const std::wstring& text, size_t at) {
  size_t count = 0;
  bool inName = false;
  for (; at < text.size(); ++at) {
    if (IsSeparator(text[at])) {
      inName = false;
    } else if (!inName) {
      inName = true;
      ++count;
    }
  }
  return count;
}

}  // namespace

bool StripDevicePrefix(const std::wstring& path, std::wstring& plain) {
  const bool device = path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[3]) &&
                      ((IsSeparator(path[1]) && (path[2] == L'?' || path[2] == L'.')) ||
                       (path[1] == L'?' && path[2] == L'?'));
  if (!device) {
    plain = path;
    return true;
  }
  if (StartsWithFolded(path, 4, L"UNC") && path.size() > 7 && IsSeparator(path[7])) {
    plain = L"\\\\" + path.substr(8);
    return true;
  }
  if (IsDriveLetterColon(path, 4)) {
    plain = path.substr(4);
    return true;
  }
  return false;
}

bool IsDriveOrShareRoot(const std::wstring& fullPath) {
  if (IsDriveLetterColon(fullPath, 0)) return CountComponents(fullPath, 2) == 0;
  if (fullPath.size() >= 2 && IsSeparator(fullPath[0]) && IsSeparator(fullPath[1])) {
    return CountComponents(fullPath, 2) <= 2;  // server and share
  }
  return true;
}
