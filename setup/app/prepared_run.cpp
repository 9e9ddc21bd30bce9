// The engines' headers need Windows Sockets before the other Windows headers.
#include <winsock2.h>

#include "setup/app/prepared_run.h"

#include "setup/app/relocation.h"
#include "setup/app/run_log_switch.h"
#include "setup/app/start_up.h"
#include "setup/engine/install_folder.h"
#include "setup/engine/install_worker.h"
#include "setup/engine/interrupted_runs.h"
#include "setup/package/install_errors.h"
#include "setup/package/install_paths.h"
#include "setup/package/package_reader.h"
#include "sys/known_folders.h"
#include "sys/os_version.h"
#include "sys/path_compare.h"

namespace {

// A relaunching instance of a quiet run waits for the instance it started
// and hands its exit code on, so that a script knows when the work is over
// and how it went; an interactive one ends at once. A relaunch that cannot
// start ends with the system's error code (1223 when the elevation prompt
// was declined), never with the success code.
[[noreturn]] void RelaunchElevatedAndEnd(const std::wstring& program, const std::wstring& parameters, bool quiet) {
  DWORD exitCode = 0;
  LogStartOfInstance(L"runas", program, quiet);
  const bool started = StartThroughShell(L"runas", program, parameters, SW_SHOWNORMAL, quiet, &exitCode);
  const DWORD error = started ? 0 : GetLastError();
  LogInstanceStarted(started, quiet);
  if (!started) EndRun(error != 0 ? error : ERROR_CANCELLED);
  EndRun(quiet ? exitCode : 0);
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

// Reads the program's own package. An installer reads it through a handle
// it keeps until it ends, after checking that the file is the program that
// runs: the archive it installs later comes through the same handle. An
// uninstaller's file cannot be held so (its temporary copy runs from a file
// whose deletion is pending), and it installs nothing: it reads by path.
bool ReadOwnPackage(PreparedRun& run) {
  auto held = std::make_shared<UniqueFile>(OpenPackageHeld(run.ownPath));
  if (*held) {
    if (!IsRunningProgram(held->get()) || !ReadPackage(held->get(), run.settings, run.config)) return false;
    if (run.settings.mode == 1) run.package = std::move(held);
    return true;
  }
  if (!ReadPackage(run.ownPath, run.settings, run.config)) return false;
  // An installer whose file another program holds open for writing is not
  // trusted to stay what it was.
  return run.settings.mode != 1;
}

// Runs that were ended half-way (killed, a power cut) are settled before
// anything touches an installation: beside the folder the uninstaller
// copy comes from, the "/D" folder, the registered installation's folder
// (read after the others are settled, which may put a registration back)
// and the default folder.
void SettleInterruptedRunsAtStart(const PreparedRun& run) {
  std::vector<std::wstring> settled;
  auto settle = [&settled, &run](const std::wstring& folder) {
    if (folder.empty()) return;
    for (const std::wstring& done : settled) {
      if (IsSamePath(done, folder)) return;
    }
    settled.push_back(folder);
    SettleInterruptedRuns(folder, run.config, TheRunLog());
  };
  if (!run.options.relocatedFrom.empty()) settle(ContainingFolder(run.options.relocatedFrom));
  if (!run.options.folderArgument.empty()) settle(InstallFolderBelow(run.options.folderArgument));
  settle(ContainingFolder(RegisteredUninstaller()));
  const std::wstring programFiles = GetProgramFilesFolder();
  if (!programFiles.empty()) settle(InstallFolderBelow(programFiles));
}

}  // namespace

PreparedRun PrepareRun(const std::vector<std::wstring>& elements) {
  PreparedRun run;
  run.ownPath = GetModulePath();
  const std::vector<std::wstring> arguments(elements.empty() ? elements.begin() : elements.begin() + 1,
                                            elements.end());
  const std::wstring parameters = RelaunchParameters(ArgumentsHandingOnRunLog(arguments));

  if (NeedsElevatedRelaunch()) RelaunchElevatedAndEnd(run.ownPath, parameters, QuietRunAsked(elements, run.ownPath));

  const bool packageRead = ReadOwnPackage(run);
  LogPackageCheck(packageRead, run.settings.mode);
  if (!packageRead) {
    if (!run.settings.quiet) MessageBoxW(nullptr, kPackageCheckFailedMessage, nullptr, MB_ICONERROR);
    EndRun(0);
  }
  run.options = ParseCommandLine(elements);
  run.quiet = run.options.quiet || run.settings.quiet;

  // Windows keeps the file of a running program: the installed uninstaller
  // runs from a temporary copy to remove its own file and folder.
  if (run.settings.mode == 0 && run.options.relocatedFrom.empty())
    EndRun(RunFromTemporaryCopy(run.ownPath, ArgumentsHandingOnRunLog(arguments), run.quiet));
  SettleInterruptedRunsAtStart(run);
  return run;
}
