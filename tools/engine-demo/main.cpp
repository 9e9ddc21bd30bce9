// engine-demo install <installer file> <installation folder> [--no-desktop] [--quick-launch] [--end-at <point>]
//   Installs the product that the installer file carries, as the install
//   button would, and prints the status and progress the window would show.
//   --end-at ends the process at once at that moment of the run, as a kill
//   would (exit code 99): record-begun, earlier-taken-away, unpacked,
//   registered, committed, taking-back (a failed run, what it made gone),
//   put-back:N (a failed run, its N-th kept file back; put-back: the first).
// <uninstaller copy> uninstall [--emulator] [--data] [--reasons 1,3] [--feedback text]
//   Run as an unins000.exe built from this program: removes the installation
//   its own configuration records, as the uninstall button would.
// engine-demo update <uninstaller file>
//   The removal that precedes an update, with the installer's mode.
// engine-demo recover <installation folder> [<installer or uninstaller>]
//   What every start of the installer and the uninstaller does first:
//   settles what runs that were ended half-way left beside the folder. The
//   package given (else the folder's unins000.exe) names the shortcuts a
//   run's record may name, as the running program's own package does.
// Exit code: 0 on success, the installation error code, or 1 for a failed
// uninstall.
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <chrono>
#include <cwchar>
#include <string>
#include <vector>

#include "corvane-pack/console_output.h"
#include "setup/package/install_errors.h"
#include "setup/engine/install_worker.h"
#include "setup/engine/recovery/interrupted_runs.h"
#include "setup/engine/recovery/run_points.h"
#include "setup/package/package_reader.h"
#include "setup/engine/uninstall_sequence.h"
#include "setup/engine/user_folder_removal.h"
#include "sys/security/dll_search.h"
#include "setup/package/install_paths.h"
#include "sys/files/known_folders.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/com_apartment.h"

namespace {

// Prints what the window would show.
class ConsoleHost : public PlainEngineHost {
 public:
  void SetStatusText(const std::wstring& text) override { PrintOut(L"status: " + text + L"\n"); }
  void SetProgressPosition(int percent) override {
    if (ProgressLock().EntryCount() == 0) PrintOut(L"error: progress position set without the progress lock\n");
    PrintOut(L"progress: position " + std::to_wstring(percent) + L"\n");
  }
  void SetProgressTarget(int percent) override { PrintOut(L"progress: target " + std::to_wstring(percent) + L"\n"); }
  void PostOperationDone() override { PrintOut(L"posted: OperationDoneMessage\n"); }
  void PostOperationFailed() override { PrintOut(L"posted: OperationFailedMessage\n"); }
};

std::vector<int> ParseReasons(const std::wstring& text) {
  std::vector<int> numbers;
  for (const wchar_t* at = text.c_str(); *at;) {
    wchar_t* end = nullptr;
    long value = std::wcstol(at, &end, 10);
    if (end == at) break;
    numbers.push_back(static_cast<int>(value));
    at = *end == L',' ? end + 1 : end;
  }
  return numbers;
}

int Install(ConsoleHost& host, const std::wstring& installer, const std::wstring& folder) {
  InstallJob job;
  job.installerPath = installer;
  job.installFolder = folder;
  PackageSettings settings;
  if (!ReadPackage(installer, settings, job.config)) {
    PrintError(L"engine-demo: " + installer + L" is not a readable package\n");
    return kBadPackage;
  }
  // The install button creates the folder before the worker starts.
  if (!CreateFolderTree(folder)) {
    PrintError(L"engine-demo: cannot create " + folder + L"\n");
    return kExtractFailed;
  }
  job.theme = settings.theme;
  host.report.operation = kReportFreshInstall;
  host.report.channel = settings.channel;
  InstallOutcome outcome;
  const auto start = std::chrono::steady_clock::now();
  int code = RunInstall(host, job, outcome);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (code != 0) {
    PrintOut(L"error " + std::to_wstring(code) + L": " + InstallErrorMessage(code) + L"\n");
  } else {
    PrintOut(L"launch path: " + outcome.launchPath + L"\n");
  }
  PrintOut(L"worker time: " + std::to_wstring(ms.count()) + L" ms\n");
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
    PrintOut(L"peak working set: " + std::to_wstring(memory.PeakWorkingSetSize / (1024 * 1024)) + L" MiB\n");
  }
  return code;
}

constexpr UINT kEndedAtPoint = 99;
RunPoint endPoint = RunPoint::kRecordBegun;
long passesBeforeTheEnd = 1;  // the end comes at this pass of the point

void EndAtPoint(RunPoint point) {
  if (point == endPoint && --passesBeforeTheEnd == 0) TerminateProcess(GetCurrentProcess(), kEndedAtPoint);
}

// The point named on the command line ("<name>" or "<name>:<pass>"); false
// for a name of none.
bool ParsePoint(const std::wstring& text, RunPoint& point) {
  const size_t colon = text.find(L':');
  const std::wstring name = text.substr(0, colon);
  if (colon != std::wstring::npos) {
    wchar_t* end = nullptr;
    passesBeforeTheEnd = std::wcstol(text.c_str() + colon + 1, &end, 10);
    if (*end != L'\0' || passesBeforeTheEnd < 1) return false;
  }
  static const struct {
    const wchar_t* name;
    RunPoint point;
  } kPoints[] = {{L"record-begun", RunPoint::kRecordBegun},  {L"earlier-taken-away", RunPoint::kEarlierTakenAway},
                 {L"unpacked", RunPoint::kUnpacked},         {L"registered", RunPoint::kRegistered},
                 {L"committed", RunPoint::kCommitted},       {L"taking-back", RunPoint::kTakingBack},
                 {L"put-back", RunPoint::kPutBackOne}};
  for (const auto& known : kPoints) {
    if (name == known.name) {
      point = known.point;
      return true;
    }
  }
  return false;
}

}  // namespace

// The configuration a package carries; null when it carries none.
Json::Value ConfigurationOf(const std::wstring& package) {
  PackageSettings settings;
  Json::Value config;
  return ReadPackage(package, settings, config) ? config : Json::Value();
}

int wmain(int argc, wchar_t** argv) {
  RestrictDllSearchToSystem32();
  // As an uninstaller, it deletes the user's download folders through
  // itself started as the desktop user, as Corvane does.
  if (int code = 0; RunUserFolderRemoval(std::vector<std::wstring>(argv, argv + argc), code)) return code;
  const ComApartment apartment;
  ConsoleHost host;
  const std::wstring command = argc > 1 ? argv[1] : L"";
  for (int i = 2; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--no-desktop") host.desktop = false;
    if (arg == L"--quick-launch") host.quickLaunch = true;
    if (arg == L"--emulator") host.emulator = true;
    if (arg == L"--data") host.gameData = true;
    if (arg == L"--reasons" && i + 1 < argc) host.reasons = ParseReasons(argv[++i]);
    if (arg == L"--feedback" && i + 1 < argc) host.feedback = argv[++i];
    if (arg == L"--end-at" && i + 1 < argc) {
      if (!ParsePoint(argv[++i], endPoint)) {
        PrintError(L"engine-demo: no such point: " + std::wstring(argv[i]) + L"\n");
        return 2;
      }
      SetRunPointHook(EndAtPoint);
    }
  }
  if (command == L"install" && argc >= 4) return Install(host, argv[2], argv[3]);
  if (command == L"recover" && argc >= 3) {
    const std::wstring package = argc >= 4 ? argv[3] : std::wstring(argv[2]) + L"\\unins000.exe";
    PrintOut(L"runs settled: " + std::to_wstring(SettleInterruptedRuns(argv[2], ConfigurationOf(package))) + L"\n");
    return 0;
  }
  if (command == L"uninstall") {
    SettleInterruptedRuns(ContainingFolder(GetModulePath()), ConfigurationOf(GetModulePath()));
    host.uninstallMode = true;
    host.report.operation = kReportUninstall;
    if (!RunUninstall(host, L"")) {
      PrintOut(L"uninstall failed\n");
      return 1;
    }
    return 0;
  }
  if (command == L"update" && argc >= 3) {
    host.report.operation = kReportInstallOver;
    return RunUninstall(host, argv[2]) ? 0 : 1;
  }
  PrintError(L"usage: engine-demo install <installer> <folder> | uninstall | update <uninstaller> | recover <folder> [<package>]\n");
  return 2;
}
