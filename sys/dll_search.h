#pragma once
// Where the elevated programs load DLLs from. A program started from a
// folder that others can write (the download folder, the temporary folder
// the uninstaller runs from) must not load a DLL planted beside it.

// Restricts the process's DLL search to the system folder (where the system
// offers SetDefaultDllDirectories; the current folder is dropped in any
// case). Call first thing in the entry point. The program's delay-loaded
// imports (cmake/delay_imports.cmake) are then bound, on their first call,
// to the copies in the system folder by full path; comctl32.dll is left to
// the side-by-side binding that the manifest asks for.
void RestrictDllSearchToSystem32();
