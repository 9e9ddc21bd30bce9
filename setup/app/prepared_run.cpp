#include "setup/app/prepared_run.h"

#include "setup/app/help_box.h"
#include "setup/app/relocation.h"
#include "setup/app/run_log_switch.h"
#include "setup/app/start_up.h"
#include "setup/engine/install_folder.h"
#include "setup/engine/install_worker.h"
#include "setup/engine/recovery/interrupted_runs.h"
#include "setup/package/install_errors.h"
#include "setup/package/install_paths.h"
#include "setup/package/package_reader.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/files/path_compare.h"
#include "sys/system/os_version.h"

namespace {

// The package check's failure: its message unless the run is known to be
// quiet, then the end with 0.
[[noreturn]] void EndAfterFailedPackageCheck(bool quiet) {
  if (!quiet) MessageBoxW(nullptr, kPackageCheckFailedMessage, nullptr, MB_ICONERROR);
  EndRun(0);
}

// The elevated instance reads its package from the file the user started,
// which lies where the user's programs can write. This instance holds that
// file from its start, shared for reading only, so that nobody writes,
// renames or deletes it, and hands its identity on; it keeps the hold until
// the elevated instance has ended, long after that instance has opened and
// checked the file (see CheckOwnPackage). It then ends: after a quiet run
// with the elevated instance's exit code, so that a script knows when the
// work is over and how it went, otherwise with 0. A relaunch that cannot
// start ends with the system's error code (1223 when the elevation prompt
// was declined), never with the success code.
[[noreturn]] void RelaunchElevatedAndEnd(const std::wstring& program, HANDLE held, bool quiet,
                                         const std::vector<std::wstring>& arguments) {
  FileIdentity origin;
  if (held == INVALID_HANDLE_VALUE || !IdentityOf(held, origin)) EndAfterFailedPackageCheck(quiet);
  const std::wstring parameters = OriginParameters(origin) + RelaunchParameters(ArgumentsHandingOnRunLog(arguments));
  DWORD exitCode = 0;
  // An interactive run's log is the elevated instance's from its start: this
  // one waits without writing.
  LogStartOfInstance(L"runas", program, quiet);
  const bool started = StartThroughShell(L"runas", program, parameters, SW_SHOWNORMAL, true, &exitCode);
  const DWORD error = started ? 0 : GetLastError();
  LogInstanceStarted(started, quiet);
  if (!started) EndRun(error != 0 ? error : ERROR_CANCELLED);
  EndRun(quiet ? exitCode : 0);
}

// The program's own package, read once, through a handle of its own file
// opened by the program's path and shared for reading only (OpenPackageHeld;
// `held`, invalid when the file cannot be held so), or else by its path.
// False when it cannot be read; the settings are read as far as they go
// either way, so that a package that asks for quiet fails quietly too.
bool ReadOwnPackage(PreparedRun& run, const UniqueFile& held) {
  return held ? ReadPackage(held.get(), run.settings, run.config) : ReadPackage(run.ownPath, run.settings, run.config);
}

// Checks the package read. An installer keeps the held handle until it
// ends, once the file is the program that runs and a signature it carries
// still matches it: the archive it installs later comes through the same
// handle. An elevated instance started by an unelevated one must hold the
// very file that instance held ("/origin"): the command line alone proves
// nothing, since the user's programs may start an elevated instance with
// any arguments, but no other file can have the identity of the file this
// process was started from while this hold lasts, and nobody can write into
// that file while it is held or runs. An uninstaller's temporary copy
// cannot be held so (it runs from a file whose deletion is pending), and it
// installs nothing: it was read by path. The hold ends here for all but an
// installer: the uninstaller's file must be free to be moved out of its
// folder.
bool CheckOwnPackage(PreparedRun& run, std::shared_ptr<UniqueFile> held) {
  FileIdentity identity;
  if (*held) {
    if (!IsIntactRunningProgram(held->get()) ||
        (run.options.hasOrigin && (!IdentityOf(held->get(), identity) || !(identity == run.options.origin)))) {
      return false;
    }
    if (run.settings.mode == PackageMode::kInstaller) run.package = std::move(held);
    return true;
  }
  if (run.options.hasOrigin) return false;
  // An installer whose file another program holds open for writing is not
  // trusted to stay what it was.
  return run.settings.mode == PackageMode::kUninstaller;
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

PreparedRun PrepareRun(const std::vector<std::wstring>& elements, const CommandLineOptions& options) {
  PreparedRun run;
  run.ownPath = GetModulePath();
  run.options = options;
  const std::vector<std::wstring> arguments(elements.begin() + options.firstUserElement, elements.end());

  auto held = std::make_shared<UniqueFile>(OpenPackageHeld(run.ownPath));
  const bool packageRead = ReadOwnPackage(run, *held);
  run.quiet = options.quiet || run.settings.quiet;
  if (options.help) EndRun(static_cast<UINT>(ShowHelp(run.quiet)));
  if (NeedsElevatedRelaunch()) RelaunchElevatedAndEnd(run.ownPath, held->get(), run.quiet, arguments);

  const bool packageChecked = packageRead && CheckOwnPackage(run, std::move(held));
  LogPackageCheck(packageChecked, run.settings.mode);
  if (!packageChecked) EndAfterFailedPackageCheck(run.settings.quiet);

  // Windows keeps the file of a running program: the installed uninstaller
  // runs from a temporary copy to remove its own file and folder.
  if (run.settings.mode == PackageMode::kUninstaller && run.options.relocatedFrom.empty())
    EndRun(RunFromTemporaryCopy(run.ownPath, ArgumentsHandingOnRunLog(arguments), run.quiet));
  SettleInterruptedRunsAtStart(run);
  return run;
}
