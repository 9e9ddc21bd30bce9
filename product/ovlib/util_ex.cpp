/*
 * Tells whether another program fills a whole monitor, judging by the foreground window alone.
 */
#include "product/ovlib/util_ex.h"

#include <windows.h>

#include "product/trace/call_trace.h"

namespace {

bool IsFullScreenWindowOfOtherProgram(HWND window) {
  // The desktop and shell windows can span the screen without any program running full-screen.
  if (!window || window == GetDesktopWindow() || window == GetShellWindow()) return false;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == GetCurrentProcessId()) return false;
  if (!IsWindowVisible(window) || IsIconic(window)) return false;

  RECT windowRect{};
  if (!GetWindowRect(window, &windowRect)) return false;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
  // rcMonitor includes the taskbar's area: on a 1920 by 1080 monitor a window ending at 1040
  // fails. A window reaching past the edges still counts.
  const RECT& screen = monitor.rcMonitor;
  return windowRect.left <= screen.left && windowRect.top <= screen.top && windowRect.right >= screen.right &&
         windowRect.bottom >= screen.bottom;
}

}  // namespace

int CHUtilEx::HasFullScreenRuning() {
  int result = IsFullScreenWindowOfOtherProgram(GetForegroundWindow()) ? 1 : 0;
  product_trace::Trace(L"CHUtilEx::HasFullScreenRuning", {product_trace::Number(result)});
  return result;
}
