/*
 * Pumps the thread's messages through a callback while the host holds the capture, so a whole drag
 * runs inside one call.
 */
#include "ui/controls/capture_loop.h"

void RunCaptureLoop(HWND host, const std::function<CaptureStep(const MSG&)>& onMessage) {
  SetCapture(host);
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // GetMessageW has already taken WM_QUIT off the queue; its exit code is passed on.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got == -1 || GetCapture() != host) break;
    const CaptureStep step = onMessage(message);
    if (step == CaptureStep::kEnd) break;
    if (step == CaptureStep::kTaken) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (step == CaptureStep::kDispatchThenEnd) break;
  }
  ReleaseCapture();
}
