// The crash reporter of Common.dll, end to end: a program that crashes after
// InitBugReport starts "bugreport.exe" beside it and waits for it.

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/common/test_support.h"

using namespace testing_support;

TEST(BugReport, CrashStartsTheReporterWhileTheProgramStillExists) {
  TempFolder folder;
  const std::wstring tests = TestProgramFolder();
  // The three files share one temporary folder because the reporter is looked up beside the
  // crashing program; the probe takes the name "bugreport.exe" there and leaves its report in the
  // same place.
  ASSERT_TRUE(CopyFileW((tests + L"\\crash_probe.exe").c_str(), folder.Join(L"crash_probe.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((tests + L"\\Common.dll").c_str(), folder.Join(L"Common.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((tests + L"\\bugreport_probe.exe").c_str(), folder.Join(L"bugreport.exe").c_str(), FALSE));

  ProcessResult run = RunProcess(Quote(folder.Join(L"crash_probe.exe")), 120000);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished);
  // The program still has to end with the exception's own code once the reporter is done.
  EXPECT_EQ(run.exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

  std::string report;
  ASSERT_TRUE(ReadFileBytes(folder.Join(L"report.txt"), report)) << "the reporter did not run";
  // Starts after the folder part of the reporter's path and stops at "/pid ", since the process
  // number differs from run to run.
  const std::string expected = Utf8(L"bugreport.exe\" /app \"Probe\" /product \"Probe product\" /exe \"" +
                                    folder.Join(L"crash_probe.exe") +
                                    L"\" /name \"crash_probe.exe\" /version 2.0.2.6 /build 2957 /kind 1 /ui 1 "
                                    L"/restart 1 /dump 1 /lang 2052 /flags 0 /pid ");
  EXPECT_NE(report.find(expected), std::string::npos) << report;
  EXPECT_NE(report.find(" /tid "), std::string::npos) << report;
  EXPECT_NE(report.find(" /exception 0x"), std::string::npos) << report;
  // "\nalive" is six characters long and is the last thing the probe writes.
  EXPECT_EQ(report.substr(report.size() - 6), "\nalive") << "the crashed program waits for its reporter";
}
