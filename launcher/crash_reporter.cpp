#include "launcher/crash_reporter.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>

#include "launcher/build_version.h"
#include "product/common/bug_report.h"

namespace {

bool IsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void ArmCrashReporter(const std::wstring& displayName) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const wchar_t* fileName = PathFindFileNameW(path);

  // Only the file name part is replaced, so a folder whose name happens to
  // contain the program's name still leads to the reporter beside it.
  std::wstring reporter = std::wstring(path, static_cast<size_t>(fileName - path)) + L"bugreport.exe";
  if (!IsFile(reporter)) return;

  const DWORD productVersion = wcstoul(L"" ZANTIC_PRODUCT_VERSION_TEXT, nullptr, 10);
  OvBugReport::InitBugReport(displayName.c_str(), displayName.c_str(), path, fileName, ZANTIC_FILE_VERSION_MAJOR,
                             ZANTIC_FILE_VERSION_MINOR, ZANTIC_FILE_VERSION_BUILD, ZANTIC_FILE_VERSION_REVISION,
                             productVersion, 1, 1, 1, 1, GetSystemDefaultUILanguage(), 0);
}
