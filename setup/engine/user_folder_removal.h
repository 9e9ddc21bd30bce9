#pragma once
// Deleting folders that belong to the user at the desktop (the download
// folders the product's settings name) with that user's rights, never with
// the uninstaller's.
//
// The folders come from the user's own settings, so with administrator
// rights their deletion would reach whatever the user made them name. The
// elevated uninstaller therefore starts a program as the desktop user (this
// program itself, with an internal switch and each folder as one quoted
// argument) and waits for it; that program can delete only what the user
// could delete anyway. Without a desktop shell to start it from, nothing is
// deleted.

#include <windows.h>

#include <string>
#include <vector>

#include "setup/engine/run_log.h"

// Deletes `folders` through `program` started as the desktop user, waiting
// for it while dispatching the messages of `window`. Each outcome goes to
// the log. False when the program did not start or not everything went.
bool DeleteFoldersAsDesktopUser(const std::wstring& program, const std::vector<std::wstring>& folders, HWND window,
                                IRunLog& log);

// The side of the started program: true when `elements` (the command line,
// the program path first) ask for that deletion; `exitCode` is then the
// result (0 when every folder is gone).
bool RunUserFolderRemoval(const std::vector<std::wstring>& elements, int& exitCode);
