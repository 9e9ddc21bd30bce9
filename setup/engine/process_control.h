#pragma once
// Finding and ending the programs that hold files of an installation. All of
// it works on Toolhelp snapshots and fails silently.

#include <windows.h>

#include <string>

// The emulator programs that the product starts, in the order they are ended.
extern const wchar_t* const kEmulatorProcessNames[6];

// Ends, with exit code 0, every process that runs the file `path` (a full
// path) as its program or has it loaded as a module, and no other: a program
// of the same name in another folder is left alone. Paths are compared whole,
// letter case aside, separators as written. True when one was found.
bool EndProcessesUsingFile(const std::wstring& path);

// Ends the running emulator programs whose program file lies inside
// `emulatorFolder` (the folder the emulator is registered in), by the list's
// names in order, pausing 500 ms after each name found. Programs of the same
// names elsewhere (another product's virtual machine, another user's tools)
// are left alone; with no folder, nothing is ended.
void EndEmulatorProcesses(const std::wstring& emulatorFolder);

// Waits for `handle` while dispatching the messages of `window`, so that the
// window stays responsive. Must run on the window's thread. Returns when the
// handle is signalled or the wait fails.
void WaitWithMessages(HANDLE handle, HWND window);

// Whole-string comparison that folds ASCII letters only.
bool EqualsIgnoringAsciiCase(const std::wstring& a, const std::wstring& b);
