#pragma once
// The crash reporter: after InitBugReport, a crash of the program starts
// "bugreport.exe" from the program's folder with the program's details and
// the crash's process, thread and exception record, and waits for it (it
// collects what it needs from the crashed process while that still exists).

#include <windows.h>

#include "product/common/common_api.h"

class COMMON_API OvBugReport {
 public:
  // reportKind 1: full report; showDialog: ask the user before sending;
  // restartProgram: offer to start the program again; includeDump: attach a
  // memory dump; languageId: language of the reporter's texts; reserved: 0.
  static void InitBugReport(const wchar_t* appName, const wchar_t* productName, const wchar_t* programPath,
                            const wchar_t* programName, WORD versionMajor, WORD versionMinor, WORD versionBuild,
                            DWORD versionRevision, DWORD productVersion, WORD reportKind, int showDialog,
                            int restartProgram, int includeDump, DWORD languageId, DWORD reserved);
};
