#pragma once
// CLShadwWnd: one side of a window's drop shadow: a per-pixel-alpha layered
// popup, owned by the window, disabled and not in the task bar, drawn from
// the skin's "/Meta/shade<side>" part. Four of them surround a frame window
// and follow its every move (PlaceShadows from the owner's
// WM_WINDOWPOSCHANGING).

#include <windows.h>

#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

enum ShadowSide : int { kShadowLeft = 1, kShadowTop = 2, kShadowRight = 3, kShadowBottom = 4 };

class CLShadwWnd : public UIObject {
 public:
  explicit CLShadwWnd(int side);

  // Copies the skin's shade part for the side; `path` and `base` are not
  // used, and an unknown side loads nothing. Returns true.
  virtual bool LoadShade(IResource* skin, const char* path, const Json::Value* base);
  // The shade part over the whole shadow.
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

  int GetSide() const { return side_; }
  const SkinPart& GetShade() const { return shade_; }

 private:
  SkinPart shade_;
  int side_;
};

// Creates the shadow's window owned by `owner` (an empty, disabled tool
// popup of class "CHWindow" at 0, 0 and 0 × 0), makes it layered and loads
// its shade from the process's default skin package.
bool CreateShadow(HWND owner, CLShadwWnd* shadow);
// Moves and sizes the shadow to the screen rectangle and shows it (without
// activating it) with its layered surface repainted.
void ShowShadowAt(CLShadwWnd* shadow, int left, int top, int right, int bottom);

// The screen rectangle of a side's shadow around a window at x, y of cx × cy:
// the left and right shadows are 27 wide, the top one 22 high and the bottom
// one 32 high, and the top and bottom ones span the side shadows' columns.
RECT ShadowRect(int side, int x, int y, int cx, int cy);
// The owner's part on WM_WINDOWPOSCHANGING, before its default processing:
// with a position record that moves or sizes the window to a non-empty size
// while it is not minimized, places the shadows (`shadows`: four entries,
// each placed by its own side; null entries skipped). A record that only
// moves takes the window's current size, one that only sizes its place.
void PlaceShadows(HWND owner, const WINDOWPOS* position, CLShadwWnd* const shadows[4]);
