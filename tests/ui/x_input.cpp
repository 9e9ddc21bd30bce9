/*
 * Turns mouse actions into xdotool runs. The small wrappers build an argument string for XdoTool,
 * which starts a Unix shell through Wine and polls for a marker file holding the exit code. A
 * counter shared by the whole process numbers the runs.
 */
#include "x_input.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "tests/common/test_support.h"
#include "tree_test_support.h"

namespace x_input {
namespace {

std::atomic<unsigned> g_runs{0};

}  // namespace

bool XdoTool(const std::string& arguments, unsigned timeoutMs) {
  // Wine hands Unix programs no process handle, so the shell leaves xdotool's
  // exit code in a file of its own for every run, and the test waits for it.
  char name[96];
  // The counter keeps a late marker from a timed-out run from being taken as the next run's
  // answer.
  std::snprintf(name, sizeof name, "corvane-xdotool-%lu-%u", GetCurrentProcessId(), g_runs++);
  const std::string unixMarker = std::string("/tmp/") + name;
  const std::wstring marker = testing_support::Wide("Z:\\tmp\\" + std::string(name));
  // Process ids are reused, and a leftover file of this name would end the wait at once.
  DeleteFileW(marker.c_str());

  // mv renames the finished .part file, so the marker cannot be seen before the exit code is in
  // it.
  std::wstring command = testing_support::Wide("sh -c \"xdotool " + arguments + "; echo $? > " + unixMarker + ".part && mv " +
                                               unixMarker + ".part " + unixMarker + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"Z:\\bin\\sh", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);

  std::string exitCode;
  const bool ended = tree_testing::PumpUntil(
      [&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, timeoutMs);
  if (!ended) return false;
  testing_support::ReadFileBytes(marker, exitCode);
  DeleteFileW(marker.c_str());
  // Success leaves "0" and a line feed; a failure such as 127 starts with another digit.
  return exitCode.compare(0, 1, "0") == 0;
}

bool MoveTo(int screenX, int screenY) {
  return XdoTool("mousemove " + std::to_string(screenX) + " " + std::to_string(screenY));
}

bool Click(int button) { return XdoTool("click " + std::to_string(button)); }
bool ButtonDown(int button) { return XdoTool("mousedown " + std::to_string(button)); }
bool ButtonUp(int button) { return XdoTool("mouseup " + std::to_string(button)); }

}  // namespace x_input
