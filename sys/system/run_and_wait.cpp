#include "sys/system/run_and_wait.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cwchar>

#include "sys/base/unique_handle.h"
#include "sys/system/os_version.h"
#include "sys/text/text_trim.h"

void SplitProgramAndArguments(const std::wstring& commandLine, std::wstring& program, std::wstring& arguments) {
  std::wstring trimmed = TrimWhiteSpace(commandLine);
  arguments = PathGetArgsW(trimmed.c_str());
  program = trimmed;
  PathRemoveArgsW(program.data());
  program.resize(wcslen(program.c_str()));
}

bool RunAndWait(const std::wstring& commandLine) {
  std::wstring program;
  std::wstring arguments;
  SplitProgramAndArguments(commandLine, program, arguments);

  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  // No error box either: a helper reports failure only by its result, and
  // the quiet mode must show nothing.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = IsNt6OrLater() ? L"runas" : L"open";
  info.lpFile = program.c_str();
  info.lpParameters = arguments.c_str();
  info.lpDirectory = L"";
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return false;
  // No process handle when the shell handed the request to a running program.
  UniqueHandle process(info.hProcess);
  if (process) WaitForSingleObject(process.get(), INFINITE);
  return true;
}
