// Arms the crash reporter as the launcher does and then crashes, so that a
// test can see the reporter started with the crash's details.
#include <windows.h>

#include "product/common/bug_report.h"

int wmain() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  OvBugReport::InitBugReport(L"Probe", L"Probe product", path, L"crash_probe.exe", 2, 0, 2, 6, 2957, 1, 1, 1, 1,
                             2052, 0);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
