#include "setup/engine/user_folder_removal.h"

#include "setup/engine/process_control.h"
#include "setup/engine/run_log_text.h"
#include "sys/files/tree_removal.h"
#include "sys/security/desktop_user_process.h"
#include "sys/text/argument_quoting.h"
#include "sys/text/number_text.h"

namespace {

// Only this program's own starts carry it, as the first argument.
const wchar_t kRemovalSwitch[] = L"/remove-user-folders";

constexpr int kAllGone = 0;
constexpr int kSomeLeft = 1;

}  // namespace

bool DeleteFoldersAsDesktopUser(const std::wstring& program, const std::vector<std::wstring>& folders, HWND window,
                                IRunLog& log) {
  if (folders.empty()) return true;
  std::wstring commandLine = QuoteArgument(program) + L" " + kRemovalSwitch;
  std::wstring named;
  for (const std::wstring& folder : folders) {
    commandLine += L" " + QuoteArgument(folder);
    named += (named.empty() ? L"" : L", ") + Quoted(folder);
  }
  DesktopStart how;
  how.withoutShell = WithoutShell::kRefuseWhenElevated;
  how.atUserLevel = true;
  UniqueHandle process = StartAsDesktopUser(commandLine, how);
  if (!process) {
    const DWORD error = GetLastError();
    log.Step(L"download folders " + named,
             error == ERROR_NOT_FOUND ? L"left: there is no desktop shell to delete them as the signed-in user"
                                      : L"left: the deletion as the desktop user did not start (error " +
                                            DecimalText(error) + L")");
    return false;
  }
  WaitWithMessages(process.get(), window);
  DWORD code = kSomeLeft;
  const bool allGone = GetExitCodeProcess(process.get(), &code) && code == kAllGone;
  log.Step(L"download folders " + named, allGone ? L"deleted as the desktop user (process " +
                                                       DecimalText(GetProcessId(process.get())) + L")"
                                                 : L"not all of them could be deleted as the desktop user");
  return allGone;
}

bool RunUserFolderRemoval(const std::vector<std::wstring>& elements, int& exitCode) {
  if (elements.size() < 2 || elements[1] != kRemovalSwitch) return false;
  bool allGone = true;
  for (size_t i = 2; i < elements.size(); ++i) allGone = DeleteTreeWithoutFollowingLinks(elements[i]) && allGone;
  exitCode = allGone ? kAllGone : kSomeLeft;
  return true;
}
