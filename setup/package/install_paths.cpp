/*
 * String rules for entry names, folders, command lines and registry-style values of an
 * installation, with no disk access. The two checks on entry names share AnyComponent, which
 * splits a name at either separator and applies one test to each part. IsEntryNameInsideFolder and
 * NamesReservedDevice are independent: a name can pass the first and still name a device, so a
 * caller that needs both has to ask both.
 */
#include "setup/package/install_paths.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// "..", "...", ".. " and the like: Windows drops trailing dots and blanks
// from a component, which leaves ".." or less of them.
bool ReadsAsParent(const std::wstring& component) {
  size_t end = component.size();
  while (end > 0 && (component[end - 1] == L'.' || component[end - 1] == L' ')) --end;
  if (end != 0) return false;
  size_t dots = 0;
  for (wchar_t c : component) dots += c == L'.';
  // Counting dots instead of comparing with ".." also catches ". ." and ".. .", while "." and an
  // empty component pass.
  return dots >= 2;
}

// True when `test` holds for a component of a name split at either separator.
bool AnyComponent(const std::wstring& name, bool (*test)(const std::wstring&)) {
  size_t start = 0;
  // The end position is included so that an empty name or a final separator still gives an empty
  // component to test.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (test(name.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

bool EqualsAsciiCaseless(const std::wstring& text, const wchar_t* word) {
  size_t i = 0;
  for (; i < text.size() && word[i]; ++i) {
    if (std::towupper(text[i]) != std::towupper(word[i])) return false;
  }
  // Both texts must end together; otherwise "CO" or "CONSOLE" would match "CON".
  return i == text.size() && word[i] == 0;
}

// The device check of one component: Windows looks at the part before the
// first dot, without trailing blanks.
bool IsDeviceComponent(const std::wstring& component) {
  // The cut at the dot comes before the trimming: "nul .txt" becomes "nul " and then "nul", which
  // matches. Without a dot the whole component is taken.
  std::wstring base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (EqualsAsciiCaseless(base, device)) return true;
  }
  // Exactly three letters and one digit: "COM1" is a device, "COM10" and "COM0" are not.
  if (base.size() != 4) return false;
  const std::wstring prefix = base.substr(0, 3);
  if (!EqualsAsciiCaseless(prefix, L"COM") && !EqualsAsciiCaseless(prefix, L"LPT")) return false;
  const wchar_t digit = base[3];
  // Windows also accepts the superscript digits one, two and three in these names.
  return (digit >= L'1' && digit <= L'9') || digit == L'\x00B9' || digit == L'\x00B2' || digit == L'\x00B3';
}

}  // namespace

// A device name in a folder position counts too, as in "aux\readme.txt".
bool NamesReservedDevice(const std::wstring& name) { return AnyComponent(name, IsDeviceComponent); }

bool IsEntryNameInsideFolder(const std::wstring& name) {
  if (name.empty() || IsSeparator(name[0])) return false;
  if (name.find(L':') != std::wstring::npos) return false;
  return !AnyComponent(name, ReadsAsParent);
}

std::wstring ContainingFolder(const std::wstring& path) {
  size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return {};
  return path.substr(0, slash);
}

// Splits at whichever separator comes last: "C:/App/un.exe" gives "C:\App", where ContainingFolder
// finds no backslash and returns an empty text.
std::wstring RealContainingFolder(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  if (separator == std::wstring::npos) return {};
  return WithBackslashes(path.substr(0, separator));
}

std::wstring PackageCommandLine(const std::wstring& folder, const std::wstring& element) {
  std::wstring program, arguments;
  if (!element.empty() && element[0] == L'"') {
    size_t close = element.find(L'"', 1);
    if (close == std::wstring::npos) close = element.size();
    // For "\"a b.exe\" /s" the closing quote is at 8, so seven characters from index 1 give "a
    // b.exe" and " /s" is left as arguments.
    program = element.substr(1, close - 1);
    arguments = close < element.size() ? element.substr(close + 1) : std::wstring();
  } else {
    size_t end = std::wstring::npos;
    // The character after ".exe" is checked so that "run.exec x" is not cut inside its name; it
    // falls back to the first blank, which gives "run.exec".
    for (size_t at = 0; at + 4 <= element.size(); ++at) {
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

const wchar_t kLauncherFileName[] = L"ZanticGC.exe";

std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

std::wstring QuotedProgramPath(const std::wstring& path) { return L"\"" + path + L"\""; }

// Undoes QuotedProgramPath and drops whatever follows the closing quote. A value without a leading
// quote comes back whole, with arguments if it has them; one without a closing quote gives
// everything after the first.
std::wstring ProgramPathOfValue(const std::wstring& value) {
  if (value.empty() || value[0] != L'"') return value;
  const size_t close = value.find(L'"', 1);
  return value.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
}

// Depth is the number of separators, so "a\b\c" (2) comes before "a\b" (1) and "a" (0), and a
// folder follows the sub-folders listed below it. The sort is stable: folders of equal depth keep
// their given order.
void SortDeepestFirst(std::vector<std::wstring>& folders) {
  const auto depth = [](const std::wstring& path) {
    return std::count_if(path.begin(), path.end(), [](wchar_t c) { return c == L'\\' || c == L'/'; });
  };
  std::stable_sort(folders.begin(), folders.end(),
                   [&depth](const std::wstring& a, const std::wstring& b) { return depth(a) > depth(b); });
}
