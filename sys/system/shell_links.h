#pragma once
// Shortcut (.lnk) files made with the shell link object.

#include <string>

// Writes a shortcut to an existing file or folder. Its working folder is the
// target itself for a folder, else the target's folder. False when the target
// does not exist or the shortcut cannot be saved.
bool CreateShortcut(const std::wstring& target, const std::wstring& shortcutFile);

// "<name>.lnk" in the Quick Launch folder.
bool CreateQuickLaunchShortcut(const std::wstring& name, const std::wstring& target);
// "<name>.lnk" on the all-users desktop.
bool CreateDesktopShortcut(const std::wstring& name, const std::wstring& target);
// Deletes "<name>.lnk" from the user's desktop, then from the all-users
// desktop; the result is that of the all-users desktop.
bool DeleteDesktopShortcut(const std::wstring& name);
bool DeleteQuickLaunchShortcut(const std::wstring& name);

// "folder\name.lnk"; empty when the folder is empty.
std::wstring ShortcutPath(const std::wstring& folder, const std::wstring& name);
