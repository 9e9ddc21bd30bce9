#pragma once
// Command line of the crash reporter program. Pure logic.

#include <windows.h>

#include <string>

struct BugReportSettings {
  std::wstring appName;
  std::wstring productName;
  std::wstring programPath;
  std::wstring programName;
  WORD versionMajor = 0, versionMinor = 0, versionBuild = 0;
  DWORD versionRevision = 0;
  DWORD productVersion = 0;
  WORD reportKind = 0;
  int showDialog = 0, restartProgram = 0, includeDump = 0;
  DWORD languageId = 0;
  DWORD reserved = 0;
};

// "bugreport.exe" in the folder of the program.
std::wstring BugReporterPath(const std::wstring& programPath);

// The reporter's path (quoted) and the program's details; the crash details
// are appended when a crash happens (AppendCrashDetails).
std::wstring BugReportCommandLine(const BugReportSettings& settings);

// Appends " /pid N /tid N /exception 0x..." to a command line in a fixed
// buffer without allocating (it runs inside a crashed process). False when the
// buffer is too small.
bool AppendCrashDetails(wchar_t* commandLine, size_t capacity, DWORD processId, DWORD threadId,
                        const void* exceptionPointers);
