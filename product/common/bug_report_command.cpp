/*
 * Builds the crash reporter's command line in two stages. BugReportCommandLine uses ordinary
 * strings and runs ahead of a crash; AppendCrashDetails later extends the text in place in a fixed
 * buffer. Texts pass through Quoted so that spaces do not split them, while numbers go in bare.
 */
#include "product/common/bug_report_command.h"

#include <cstdint>
#include <cwchar>

namespace {

// Double quotes cannot appear in a quoted argument; file names never hold
// them, so drop them from the free texts.
std::wstring Quoted(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c != L'"') out.push_back(c);
  }
  // A trailing backslash would escape the closing quote.
  if (!out.empty() && out.back() == L'\\') out.push_back(L'\\');
  return out + L"\"";
}

std::wstring Number(unsigned long value) { return std::to_wstring(value); }

}  // namespace

std::wstring BugReporterPath(const std::wstring& programPath) {
  // C:\App\main.exe has its last separator at index 6, so 7 characters are kept, giving
  // C:\App\bugreport.exe; a bare file name gives just bugreport.exe.
  size_t separator = programPath.find_last_of(L"\\/");
  std::wstring folder = separator == std::wstring::npos ? std::wstring() : programPath.substr(0, separator + 1);
  return folder + L"bugreport.exe";
}

std::wstring BugReportCommandLine(const BugReportSettings& s) {
  std::wstring version = Number(s.versionMajor) + L"." + Number(s.versionMinor) + L"." + Number(s.versionBuild) +
                         L"." + Number(s.versionRevision);
  return Quoted(BugReporterPath(s.programPath)) + L" /app " + Quoted(s.appName) + L" /product " +
         Quoted(s.productName) + L" /exe " + Quoted(s.programPath) + L" /name " + Quoted(s.programName) +
         L" /version " + version + L" /build " + Number(s.productVersion) + L" /kind " + Number(s.reportKind) +
         L" /ui " + Number(s.showDialog) + L" /restart " + Number(s.restartProgram) + L" /dump " +
         Number(s.includeDump) + L" /lang " + Number(s.languageId) + L" /flags " + Number(s.reserved);
}

bool AppendCrashDetails(wchar_t* commandLine, size_t capacity, DWORD processId, DWORD threadId,
                        const void* exceptionPointers) {
  size_t used = wcsnlen(commandLine, capacity);
  wchar_t details[96];
  int length = swprintf(details, ARRAYSIZE(details), L" /pid %lu /tid %lu /exception 0x%llX",
                        static_cast<unsigned long>(processId), static_cast<unsigned long>(threadId),
                        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(exceptionPointers)));
  // The terminator needs room too, hence >=. The details take at most 62 characters, so 4000 used
  // of 4096 still fits; a buffer without a terminator makes used equal capacity and is refused
  // unchanged.
  if (length <= 0 || used + static_cast<size_t>(length) >= capacity) return false;
  wmemcpy(commandLine + used, details, static_cast<size_t>(length) + 1);
  return true;
}
