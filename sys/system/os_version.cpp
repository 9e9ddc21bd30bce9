#include "sys/system/os_version.h"

#include <windows.h>

namespace {

bool NtMajorVersion(DWORD& major) {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  major = info.dwMajorVersion;
  return true;
}

}  // namespace

bool IsNt6OrLater() {
  DWORD major = 0;
  return NtMajorVersion(major) && major > 5;
}

bool IsWindows10() {
  DWORD major = 0;
  return NtMajorVersion(major) && major == 10;
}
