#pragma once
// Well-known folders. Each returns an empty string when the folder cannot be
// found; none creates a folder.

#include <string>

// Ends with a backslash.
std::wstring GetTempFolder();
// Full path of the running program.
std::wstring GetModulePath();
std::wstring GetAppDataFolder();
std::wstring GetProgramFilesFolder();
// The all-users desktop when `allUsers` is set, else the user's own.
std::wstring GetDesktopFolder(bool allUsers);
// The all-users Start menu "Programs" folder.
std::wstring GetCommonProgramsFolder();
std::wstring GetQuickLaunchFolder();

// "folder\name", or an empty string when `folder` is empty, so that a missing
// folder never turns into a path below the root of the current drive.
std::wstring JoinToFolder(const std::wstring& folder, const std::wstring& name);
