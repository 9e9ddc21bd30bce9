#pragma once
// Helpers for the element-tree tests: the "CHWindow" class, a message pump
// that waits for a condition, and a probe element that logs what reaches it
// and paints itself in one colour.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/tree/ui_object.h"

namespace tree_testing {

// Registers the class "CHWindow" once per process.
void EnsureWindowClass();

// Dispatches messages until `done` is true or `timeoutMs` passed; returns
// the last value of `done`. The default is far more than any state of these
// tests takes to come on a loaded machine.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 60000);
// Dispatches what is queued now.
void PumpPending();

using EventLog = std::vector<std::string>;

// How a probe paints: not at all, with plain GDI (alpha left as it is), or
// opaque with a per-pixel-alpha blend (alpha 255 where it draws).
enum class Fill { kNone, kGdi, kOpaqueAlpha };

class Probe : public UIObject {
 public:
  Probe(std::string name, EventLog* log, COLORREF color = 0, Fill fill = Fill::kNone);
  ~Probe() override;

  // A top-level popup host at the given screen rectangle (created 0 x 0 and
  // then sized, so that the element takes the client rectangle).
  bool CreateHost(int x, int y, int width, int height, DWORD exStyle = 0);

  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  LRESULT OnClick(WPARAM keys, POINT* point) override;
  LRESULT OnPress(WPARAM keys, POINT* point) override;
  LRESULT OnDoubleClick(WPARAM keys, POINT* point) override;
  LRESULT OnRightClick(WPARAM keys, POINT* point) override;
  LRESULT OnRightPress(WPARAM keys, POINT* point) override;
  LRESULT OnMouseEnter(WPARAM keys, POINT* point) override;
  LRESULT OnMouseExit(WPARAM keys, POINT* point) override;
  LRESULT OnWheel(UINT keys, UINT delta, POINT* point) override;
  void OnTimerFired(UINT_PTR timerId) override;
  LRESULT OnKeyPress(WPARAM virtualKey, LPARAM keyData) override;
  LRESULT OnKeyRelease(WPARAM virtualKey, LPARAM keyData) override;
  LRESULT OnCharInput(WPARAM character, LPARAM keyData) override;
  LRESULT OnFocusLost(UIObject* newFocus) override;
  LRESULT OnFocusGained(UIObject* previousFocus) override;
  LRESULT OnTimer(WPARAM wParam, LPARAM lParam) override;
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  const std::string& name() const { return name_; }
  int paintCount = 0;
  RECT lastClip{};
  // Set to whether the parent's window still existed when this probe died.
  bool* parentWindowAliveAtDeath = nullptr;
  HWND parentWindow = nullptr;

 private:
  void Log(const std::string& event);
  static std::string NameOf(UIObject* element);

  std::string name_;
  EventLog* log_;
  COLORREF color_;
  Fill fill_;
};

// Real input through the system's input queue: a mouse event (screen
// coordinates when MOUSEEVENTF_ABSOLUTE is set) and a key going down or up.
void SendMouseInput(DWORD flags, int x = 0, int y = 0, DWORD data = 0);
void SendKeyInput(WORD virtualKey, bool up);

// Sets the pixels of `area` to `color` with alpha 255 through AlphaBlend, the
// way the skin painters write alpha.
void FillOpaque(HDC dc, const RECT& area, COLORREF color);

// Bytes B, G, R, A of one pixel of a 32-bit bottom-up back buffer.
struct Pixel {
  BYTE b, g, r, a;
};
Pixel BufferPixel(const BackBuffer& buffer, int x, int y);

}  // namespace tree_testing
