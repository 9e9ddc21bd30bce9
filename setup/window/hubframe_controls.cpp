// The window's pages and controls. Until the toolkit's controls exist the
// window has no pages: the choices are those the pages start with.
#include "setup/window/hubframe.h"

#include "sys/os_version.h"
#include "sys/reg_key.h"

namespace {
// Each step must succeed for the next to run, so a missing key or value gives false. Only a stored
// channel of exactly 28012 turns on both uninstall choices below.
bool EmulatorPreset() {
  RegKey key;
  DWORD channel = 0;
  return key.Open(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell\\ZanticAVM", RegKey::kReadAccess) == ERROR_SUCCESS &&
         key.ReadDword(L"Channel", channel) == ERROR_SUCCESS && channel == 28012;
}
}  // namespace

bool CLHubframe::DesktopShortcutsChosen() const { return true; }
// Quick Launch is chosen on every system that IsWindows10 does not report, since Windows 10 has no
// such bar.
bool CLHubframe::QuickLaunchChosen() const { return !IsWindows10(); }
bool CLHubframe::UninstallEmulatorChosen() const { return EmulatorPreset(); }
bool CLHubframe::DeleteGameDataChosen() const { return EmulatorPreset(); }
std::vector<int> CLHubframe::ChosenReasons() const { return {}; }
std::wstring CLHubframe::FeedbackText() const { return {}; }
void CLHubframe::SetStatusText(const std::wstring&) {}
// Only the number is kept, because there is no bar here to draw it on.
void CLHubframe::SetProgressPosition(int percent) { progressPosition_ = percent; }
void CLHubframe::CreateShadows() {}
void CLHubframe::PlaceShadows(const WINDOWPOS&) {}
void CLHubframe::BuildInstallPages() {}
void CLHubframe::BuildUninstallPages() {}
void CLHubframe::StartTransition(UIPane*, UIPane*, bool) {}
LRESULT CLHubframe::OnChildNotify(UIObject*, UINT, WPARAM, LPARAM) { return 0; }
