#pragma once
// The local message loop of a control that drags with the mouse captured
// (the scroll bar's thumb, the edit box's selection): it runs while the
// button is held, dispatching what the control does not take itself.

#include <windows.h>

#include <functional>

enum class CaptureStep {
  kDispatch,         // dispatch the message and go on
  kTaken,            // the control took it: go on
  kEnd,              // end the loop, not dispatched
  kDispatchThenEnd,  // dispatch it, then end the loop
};

// Captures the mouse for `host`, runs the loop until `onMessage` ends it or
// the capture is lost, then releases the capture. A WM_QUIT that arrives
// meanwhile is posted again for the outer loop.
void RunCaptureLoop(HWND host, const std::function<CaptureStep(const MSG&)>& onMessage);
