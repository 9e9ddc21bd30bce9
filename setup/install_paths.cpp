/*
 * String rules for archive entry names, temporary archive paths and package command lines; nothing
 * here touches the disk. Entry names are cut at either separator and tested one component at a
 * time, while ContainingFolder splits at backslashes only, so a path with forward slashes goes
 * through WithBackslashes first.
 */
#include "setup/install_paths.h"

#include <cwchar>
#include <cwctype>

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// "..", "...", ".. " and the like: Windows drops trailing dots and blanks
// from a component, which leaves ".." or less of them.
bool ReadsAsParent(const std::wstring& component) {
  size_t end = component.size();
  while (end > 0 && (component[end - 1] == L'.' || component[end - 1] == L' ')) --end;
  // Something other than dots and blanks is left, so the component is an ordinary name.
  if (end != 0) return false;
  size_t dots = 0;
  for (wchar_t c : component) dots += c == L'.';
  // A single "." stays in the same folder and an empty component comes from a doubled or final
  // separator; both pass.
  return dots >= 2;
}

}  // namespace

bool IsEntryNameInsideFolder(const std::wstring& name) {
  if (name.empty() || IsSeparator(name[0])) return false;
  if (name.find(L':') != std::wstring::npos) return false;
  size_t start = 0;
  // With `<=`, a name that ends in a separator still yields its last, empty component; `start`
  // then becomes size + 1 and the loop ends. For "a\..", the components are "a" and "..", and the
  // second one rejects the name.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (ReadsAsParent(name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::wstring ContainingFolder(const std::wstring& path) {
  size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return {};
  return path.substr(0, slash);
}

std::wstring TemporaryArchiveName(const std::wstring& tempFolder, uint32_t data1, uint16_t data2, uint16_t data3) {
  // Data1 0x12345678, Data2 0x9ABC and Data3 0xDEF0 give DEF09ABC12345678.
  const uint64_t number = uint64_t(data1) | (uint64_t(data2) << 32) | (uint64_t(data3) << 48);
  // Sixteen digits and the terminating null.
  wchar_t digits[17];
  std::swprintf(digits, 17, L"%016llX", static_cast<unsigned long long>(number));
  std::wstring path = tempFolder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + digits + L".zip";
}

std::wstring PackageCommandLine(const std::wstring& folder, const std::wstring& element) {
  std::wstring program, arguments;
  if (!element.empty() && element[0] == L'"') {
    size_t close = element.find(L'"', 1);
    // Without a closing quote the whole rest is the program and there are no arguments.
    if (close == std::wstring::npos) close = element.size();
    program = element.substr(1, close - 1);
    arguments = close < element.size() ? element.substr(close + 1) : std::wstring();
  } else {
    size_t end = std::wstring::npos;
    for (size_t at = 0; at + 4 <= element.size(); ++at) {
      // In "my tool.exe /q" the match is at 7, so `end` is 11: the program is "my tool.exe" and
      // the arguments are " /q", their blank kept as the gap after the closing quote.
      if (std::towlower(element[at]) == L'.' && std::towlower(element[at + 1]) == L'e' &&
          std::towlower(element[at + 2]) == L'x' && std::towlower(element[at + 3]) == L'e' &&
          (at + 4 == element.size() || element[at + 4] == L' ')) {
        end = at + 4;
        break;
      }
    }
    if (end == std::wstring::npos) end = element.find(L' ');
    if (end == std::wstring::npos) end = element.size();
    program = element.substr(0, end);
    arguments = element.substr(end);
  }
  return L"\"" + folder + L"\\" + program + L"\"" + arguments;
}

std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}
