// The creation step of the installer window: rights, the package, the
// uninstaller's move to the temporary folder, the command line, the skin,
// the shadows, the installation folder, the pages, and the quiet run.
#include "setup/window/hubframe.h"

#include "setup/app/command_line.h"
#include "setup/app/start_up.h"
#include "setup/install_errors.h"
#include "setup/package_reader.h"
#include "sys/known_folders.h"
#include "sys/os_version.h"
#include "sys/shell_file_ops.h"
#include "ui/skin/ui_resource.h"

namespace {

// The identifier of the skin package among the program's resources.
constexpr WORD kSkinResource = 129;

// A relaunching instance of a quiet run waits for the instance it started
// and hands its exit code on, so that a script knows when the work is over
// and how it went; an interactive one ends at once.
[[noreturn]] void RelaunchAndEnd(const wchar_t* verb, const std::wstring& program, const std::wstring& parameters,
                                 int show, bool quiet, const std::wstring& ownPath, bool ownFileMayBeLeft) {
  DWORD exitCode = 0;
  if (StartThroughShell(verb, program, parameters, show, quiet, &exitCode) && quiet) {
    if (ownFileMayBeLeft && exitCode == 0) RemoveLeftUninstallerLater(ownPath);
    ExitProcess(exitCode);
  }
  ExitProcess(0);
}

// Whether a relaunch must wait: "/q" among the arguments, or a package that
// asks for a quiet run. Read early only for that; the creation step reads
// both again in its own order.
bool QuietRunAsked(const std::vector<std::wstring>& elements, const std::wstring& ownPath) {
  if (ParseCommandLine(elements).quiet) return true;
  PackageSettings settings;
  Json::Value config;
  ReadPackage(ownPath, settings, config);
  return settings.quiet;
}

}  // namespace

LRESULT CLHubframe::OnCreate(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = UIFrameWindow::OnCreate(wParam, lParam);
  if (!RunCreationStep()) return -1;
  return result;
}

bool CLHubframe::RunCreationStep() {
  const std::wstring ownPath = GetModulePath();
  const std::vector<std::wstring> elements = CommandLineElements();
  const std::vector<std::wstring> arguments(elements.empty() ? elements.begin() : elements.begin() + 1,
                                            elements.end());
  const std::wstring parameters = RelaunchParameters(arguments);

  if (NeedsElevatedRelaunch())
    RelaunchAndEnd(L"runas", ownPath, parameters, SW_SHOWNORMAL, QuietRunAsked(elements, ownPath), ownPath, false);

  PackageSettings settings;
  if (!ReadPackage(ownPath, settings, config_)) {
    if (!settings.quiet) MessageBoxW(nullptr, kPackageCheckFailedMessage, nullptr, MB_ICONERROR);
    ExitProcess(0);
  }
  mode_ = settings.mode;
  channel_ = settings.channel;
  theme_ = settings.theme;
  quiet_ = settings.quiet;

  if (IsUninstallMode()) {
    const std::wstring relocated = RelocatedUninstallerPath();
    if (!SamePath(ownPath, relocated)) {
      // Windows keeps the file of a running program: the uninstaller must
      // run from elsewhere to remove its own file and folder.
      CopyPath(ownPath, relocated);
      const bool quiet = QuietRunAsked(elements, ownPath);
      if (IsNt6OrLater())
        RelaunchAndEnd(L"runas", relocated, parameters, SW_SHOWNORMAL, quiet, ownPath, true);
      RelaunchAndEnd(L"open", relocated, L"", SW_SHOW, quiet, ownPath, true);
    }
  }

  const CommandLineOptions options = ParseCommandLine(elements);
  if (options.quiet) quiet_ = true;
  if (options.update) update_ = true;

  skin_->LoadFromResource(GetModuleHandleW(nullptr), L"UIR", kSkinResource);
  ApplySkin(skin_.get(), "MainWindow", nullptr);
  CreateShadows();

  if (IsUninstallMode()) {
    BuildUninstallPages();
  } else {
    installFolder_ = InitialInstallFolder(options.folderArgument);
    BuildInstallPages();
  }
  SizeAndCentre();

  if (quiet_) {
    ShowWindow(hwnd_, SW_HIDE);
    StartWork();
    PostQuitMessage(quietExitCode_);
  }
  return true;
}

void CLHubframe::SizeAndCentre() {
  RECT window{};
  GetWindowRect(hwnd_, &window);
  SetWindowPos(hwnd_, nullptr, window.left, window.top, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
}
