#pragma once
// Pure rules about the spellings of drive and share roots, for the guards
// that keep deletions away from whole drives and shares.

#include <string>

// `path` without a "\\?\", "\\.\" or "\??\" prefix: "\\?\C:\x" gives "C:\x",
// "\\.\UNC\server\share\x" gives "\\server\share\x"; other paths come back
// unchanged. False for the other device-namespace paths ("\\.\PhysicalDrive0",
// "\\?\Volume{...}\", "\\.\GLOBALROOT\..."), which name no folder of a drive
// letter or a share.
bool StripDevicePrefix(const std::wstring& path, std::wstring& plain);

// True for a full path that names a whole drive or share, or less: "C:",
// "C:\", "\\server", "\\server\share", "\\127.0.0.1\C$\" ('/' counts as '\',
// repeated separators as one). Also true for what is neither a drive path nor
// a share path.
bool IsDriveOrShareRoot(const std::wstring& fullPath);
