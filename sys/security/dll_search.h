#pragma once
// Where the elevated programs load DLLs from. A program started from a
// folder that others can write (the download folder, the temporary folder
// the uninstaller runs from) must not load a DLL planted beside it.

#include <windows.h>

// Restricts the process's DLL search to the system folder (where the system
// offers SetDefaultDllDirectories; the current folder is dropped in any
// case). Call first thing in the entry point. The program's delay-loaded
// imports (cmake/delay_imports.cmake) are then bound, on their first call,
// through LoadSystemLibrary; comctl32.dll is left to the side-by-side
// binding that the manifest asks for.
void RestrictDllSearchToSystem32();

// Loads the system DLL `name` (a bare file name such as L"gdiplus.dll") from
// the system folder by its full path, with its own imports looked for there
// first. Where SetDefaultDllDirectories is missing (Vista and 7 without
// their update) a load by name still searches the program's folder first,
// so this is the one way the elevated programs load a system DLL
// (tools/system_library_loads.py checks that no other load exists). Null
// for a name that is not a bare file name, with the thread's last error.
HMODULE LoadSystemLibrary(const wchar_t* name);
