// The engines' headers need Windows Sockets before the other Windows headers.
#include <winsock2.h>

#include "setup/app/prepared_run.h"

#include "setup/app/run_log_switch.h"
#include "setup/app/start_up.h"
#include "setup/package/install_errors.h"
#include "setup/package/package_reader.h"
#include "sys/known_folders.h"
#include "sys/os_version.h"

namespace {

// A relaunching instance of a quiet run waits for the instance it started
// and hands its exit code on, so that a script knows when the work is over
// and how it went; an interactive one ends at once.
[[noreturn]] void RelaunchAndEnd(const wchar_t* verb, const std::wstring& program, const std::wstring& parameters,
                                 int show, bool quiet, const std::wstring& ownPath, bool ownFileMayBeLeft) {
  DWORD exitCode = 0;
  LogStartOfInstance(verb, program, quiet);
  const bool started = StartThroughShell(verb, program, parameters, show, quiet, &exitCode);
  LogInstanceStarted(started, quiet);
  if (started && quiet) {
    if (ownFileMayBeLeft && exitCode == 0) {
      RemoveLeftUninstallerLater(ownPath);
      LogLeftForNextStart(ownPath);
    }
    EndRun(exitCode);
  }
  EndRun(0);
}

// Whether the elevated relaunch must wait: "/q" among the arguments, or a
// package that asks for a quiet run. Read early only for that; the package
// is read again, and checked, after the relaunch.
bool QuietRunAsked(const std::vector<std::wstring>& elements, const std::wstring& ownPath) {
  if (ParseCommandLine(elements).quiet) return true;
  PackageSettings settings;
  Json::Value config;
  ReadPackage(ownPath, settings, config);
  return settings.quiet;
}

}  // namespace

PreparedRun PrepareRun() {
  PreparedRun run;
  run.ownPath = GetModulePath();
  const std::vector<std::wstring> elements = CommandLineElements();
  const std::vector<std::wstring> arguments(elements.empty() ? elements.begin() : elements.begin() + 1,
                                            elements.end());
  const std::wstring parameters = RelaunchParameters(ArgumentsHandingOnRunLog(arguments));

  if (NeedsElevatedRelaunch())
    RelaunchAndEnd(L"runas", run.ownPath, parameters, SW_SHOWNORMAL, QuietRunAsked(elements, run.ownPath),
                   run.ownPath, false);

  const bool packageRead = ReadPackage(run.ownPath, run.settings, run.config);
  LogPackageCheck(packageRead, run.settings.mode);
  if (!packageRead) {
    if (!run.settings.quiet) MessageBoxW(nullptr, kPackageCheckFailedMessage, nullptr, MB_ICONERROR);
    EndRun(0);
  }
  run.options = ParseCommandLine(elements);
  run.quiet = run.options.quiet || run.settings.quiet;

  if (run.settings.mode == 0) {
    const std::wstring relocated = RelocatedUninstallerPath();
    if (!SamePath(run.ownPath, relocated)) {
      // Windows keeps the file of a running program: the uninstaller must
      // run from elsewhere to remove its own file and folder.
      CopyFileW(run.ownPath.c_str(), relocated.c_str(), FALSE);
      if (IsNt6OrLater())
        RelaunchAndEnd(L"runas", relocated, parameters, SW_SHOWNORMAL, run.quiet, run.ownPath, true);
      RelaunchAndEnd(L"open", relocated, RunLogParameters(), SW_SHOW, run.quiet, run.ownPath, true);
    }
  }
  return run;
}
