#pragma once
// The "/log <file>" switch: the log of this run, opened from the command
// line, handed on to the instance that a relaunch starts, and ended with the
// exit code. Without "/log" nothing is written.

#include <windows.h>

#include <string>
#include <vector>

#include "setup/engine/run_log_file.h"
#include "setup/package/package_config.h"

// The log of this process.
RunLogFile& TheRunLog();

// Opens the log that "/log" names (`file`, from the parsed command line) and
// writes the first line: the program's version and the arguments among the
// command line's `elements` (the program path first).
void OpenRunLog(const std::wstring& file, const std::vector<std::wstring>& elements);

// The arguments for a new instance with the log's file written as the full
// path this one writes to: the new instance may start in another folder.
std::vector<std::wstring> ArgumentsHandingOnRunLog(const std::vector<std::wstring>& arguments);
// " /log <full path>" (quoted as needed), or empty without a log: for a new
// instance that gets none of the other arguments.
std::wstring RunLogParameters();

// Around starting a new instance of the program. Only one process may write
// the log at a time: an instance that waits for the one it starts writes
// nothing meanwhile, and one that does not wait writes its last line before
// the start and leaves the log to the new instance once it has started.
void LogStartOfInstance(const wchar_t* verb, const std::wstring& program, bool wait);
void LogInstanceStarted(bool started, bool waited);

// The result of the package check at start.
void LogPackageCheck(bool passed, PackageMode mode);

// Writes the exit code and returns it, or ends the process with it.
int LoggedExitCode(int code);
[[noreturn]] void EndRun(UINT code);
