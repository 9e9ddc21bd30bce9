#pragma once
// Helpers for the control tests: skin packages made of solid-colour images,
// a host window that records the notifications of its controls, real mouse
// and keyboard input, and pixels read back from the window.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tree_test_support.h"
#include "ui/skin/ui_resource.h"
#include "ui/tree/ui_object.h"

namespace control_testing {

using tree_testing::PumpPending;
using tree_testing::PumpUntil;

// Loads a package whose description's "cfg" is `cfg` (JSON text) and whose
// images are solid squares of 64 × 64: image id → colour 0xAARRGGBB.
bool LoadSolidSkin(UIResource& skin, const std::string& cfg, const std::map<int, std::uint32_t>& images);
// The skin inside the built Corvane.exe.
bool LoadShippedSkin(UIResource& skin);

struct Notice {
  UIObject* sender;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
struct Command {
  WPARAM wParam;
  LPARAM lParam;
};

// A plain top-level popup host at a screen position that keeps what its
// children report to it and the WM_COMMAND messages its window receives,
// and counts the button and key releases its window has handled.
class ControlHost : public UIObject {
 public:
  bool CreateAt(int x, int y, int width, int height);
  LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam) override;
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A click at a screen point, or a key pressed and released, and then a
  // wait until the window has handled its release and every message posted
  // to the window until then (what a control posts on a click or a key, its
  // WM_COMMAND, comes before a message the host posts to itself
  // afterwards): what the input does has been done. False on time-out.
  bool ClickAndSettle(int x, int y);
  bool PressKeyAndSettle(WORD virtualKey);
  // Waits until the window has handled every message posted to it until now.
  bool PostedHandled();

  int left = 0, top = 0;
  std::vector<Notice> notices;
  std::vector<Command> commands;
  int buttonReleases = 0, keyReleases = 0;

 private:
  bool Settled(const int& releases, int before);
  int postedMarks_ = 0, handledMarks_ = 0;
};

// The colour on the screen at a client point of a shown window, after its
// pending paints.
COLORREF WindowPixel(HWND window, int x, int y);

// Pixels in `area` of a shown window whose channels are each within
// `tolerance` of `color`, after its pending paints. Text is drawn smoothed
// and with an alpha of 254, so text pixels are only near its colour.
int CountNear(HWND window, const RECT& area, COLORREF color, int tolerance);

// Real input through the system's input queue, in screen coordinates.
void MoveMouse(int x, int y);
void LeftDown();
void LeftUp();
void Click(int x, int y);
void PressKey(WORD virtualKey);
// Types each character as the keys that make it (with Shift where needed);
// one that no key makes comes as a Unicode packet, as from an input method.
void TypeText(const std::wstring& text);
// Plays `script` (input calls) on a thread of its own while this thread
// keeps dispatching its messages: controls that drag run a message loop of
// their own while the button is down, which a script on this thread would
// never get past. True when the script ended in time.
bool PlayInput(const std::function<void()>& script, DWORD timeoutMs = 120000);
// The window holding the mouse capture of `thread` (GetCapture answers for
// the calling thread only).
HWND CaptureOf(DWORD threadId);
// Waits until the window of `element` has handled every input given to it so
// far: the pointer goes onto the element and away from the test windows, and
// a window handles its input in order, so once the element has seen the
// pointer come and go, everything before has been handled. The pointer ends
// away from the test windows.
bool InputHandled(UIObject* element);
// Pointer near the bottom-right corner, away from the test windows.
void MoveMouseAway();
// Brings a window to the front with the keyboard focus; true on success.
bool Focus(HWND window);

}  // namespace control_testing
