#include "setup/engine/default_choices.h"

#include "sys/system/os_version.h"
#include "sys/system/reg_key.h"

bool DesktopShortcutsByDefault() { return true; }

bool QuickLaunchByDefault() { return !IsWindows10(); }

bool EmulatorRemovalByDefault() {
  RegKey key;
  DWORD channel = 0;
  // A missing key or value, or a channel other than 28012, gives false; the value is read only
  // once the key has opened.
  return key.Open(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell\\ZanticAVM", RegKey::kReadAccess) == ERROR_SUCCESS &&
         key.ReadDword(L"Channel", channel) == ERROR_SUCCESS && channel == 28012;
}
