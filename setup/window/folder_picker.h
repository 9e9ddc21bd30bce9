#pragma once
#include <windows.h>

#include <string>

// Shows the shell's folder picker owned by `owner` (file-system folders only,
// with an edit box). `path` is emptied first and receives the chosen folder;
// true when a folder was chosen. The calling thread must have OLE initialised
// for the picker's newer dialog style.
bool BrowseForFolder(HWND owner, std::wstring& path);
