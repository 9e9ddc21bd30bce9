#pragma once
// The Win32 steps of the installer's start: the raw command line, the
// elevation check and starting a new instance through the shell.

#include <windows.h>

#include <string>
#include <vector>

// The program's command line split as CommandLineToArgvW splits it (the
// program path first).
std::vector<std::wstring> CommandLineElements();

// True on Vista and later when the process runs with the limited token of a
// user whose linked full token belongs to BUILTIN\Administrators: then the
// program must start itself again, elevated.
bool NeedsElevatedRelaunch();

// Starts `program` through the shell (verb "runas" or "open") with
// `parameters`; "runas" from a process that is elevated already starts it
// directly, elevated as well. With `wait`, waits without limit for it to end
// and stores its exit code; false when it could not be started (or waited
// for).
bool StartThroughShell(const wchar_t* verb, const std::wstring& program, const std::wstring& parameters, int show,
                       bool wait, DWORD* exitCode);
