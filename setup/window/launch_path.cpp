/*
 * Splits a launch path into program and switches at its last forward slash, provided a blank
 * stands before it.
 */
#include "setup/window/launch_path.h"

#include "setup/package/install_paths.h"

LaunchCommand SplitLaunchPath(const std::wstring& launchPath) {
  const size_t slash = launchPath.rfind(L'/');
  if (slash != std::wstring::npos && slash >= 1 && launchPath[slash - 1] == L' ') {
    // The parameters keep their leading blank, so LaunchProduct can join the two parts without
    // adding one.
    return {L"\"" + launchPath.substr(0, slash - 1) + L"\"", launchPath.substr(slash - 1)};
  }
  return {WithBackslashes(launchPath), L""};
}
