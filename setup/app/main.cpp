#include <windows.h>

#include <utility>

#include "setup/app/command_line.h"
#include "setup/app/corvane_app.h"
#include "setup/app/prepared_run.h"
#include "setup/app/quiet_run.h"
#include "setup/app/relocation.h"
#include "setup/app/run_log_switch.h"
#include "setup/app/start_up.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/user_folder_removal.h"
#include "sys/security/dll_search.h"

namespace {
CHCorvaneApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  RestrictDllSearchToSystem32();
  const std::vector<std::wstring> elements = CommandLineElements();
  // Started by the elevated uninstaller, as the desktop user, to delete the
  // user's download folders: no package, no window, no log of its own.
  if (int code = 0; RunUserFolderRemoval(elements, code)) return code;
  const CommandLineOptions options = ParseCommandLine(elements);
  OpenRunLog(options.logFile, elements);
  PreparedRun run = PrepareRun(elements, options);
  if (run.quiet) {
    // A quiet uninstall's record stays until the installed uninstaller's
    // file, which the waiting first instance runs from, is out of the
    // installation folder too.
    KeptFiles removalRecord(TheRunLog());
    const int code = RunQuietly(run, removalRecord);
    const bool uninstalled = run.settings.mode == PackageMode::kUninstaller && code == 0;
    HandOverToFirstInstance(run.options, run.config, static_cast<DWORD>(code), uninstalled, removalRecord);
    return LoggedExitCode(code);
  }
  theApp.SetPreparedRun(std::move(run));
  return LoggedExitCode(RunApplication(instance, previous, commandLine, showCommand));
}
