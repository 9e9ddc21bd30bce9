/*
 * Surrounds a window with four layered popups that together look like its drop shadow.
 * CreateShadow makes one popup and loads the image for its side. After that PlaceShadows works out
 * where the owner is about to be, ShadowRect derives the strip for each side, and ShowShadowAt
 * moves, shows and repaints the popup. CreateShadow has to succeed before a shadow is placed,
 * since ShowShadowAt works on its window handle.
 */
#include "ui/frame/shadow_window.h"

#include "ui/skin/skin_paint.h"
#include "ui/skin/ui_resource.h"

namespace {
// The shade pieces of the skin: 27 wide at the sides, 22 high at the top
// and 32 high at the bottom.
constexpr int kSideWidth = 27, kTopHeight = 22, kBottomHeight = 32;
}  // namespace

CLShadwWnd::CLShadwWnd(int side) : side_(side) {}

bool CLShadwWnd::LoadShade(IResource* skin, const char*, const Json::Value*) {
  const char* const paths[] = {"/Meta/shadeleft", "/Meta/shadetop", "/Meta/shaderight", "/Meta/shadebottom"};
  // ShadowSide starts at 1, hence side_ - 1 as the index; the range check keeps it inside the
  // array.
  if (skin && side_ >= kShadowLeft && side_ <= kShadowBottom) shade_ = skin->GetImagePart(paths[side_ - 1], nullptr);
  return true;
}

void CLShadwWnd::Paint(HDC dc, const RECT*, const RECT*) {
  DrawSkinPart(RECT{0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top}, shade_, dc);
}

bool CreateShadow(HWND owner, CLShadwWnd* shadow) {
  // On failure the object is not deleted here; it stays with the caller.
  if (!shadow->Create(owner, L"", CHWindow::kClassName, WS_POPUP | WS_DISABLED, WS_EX_TOOLWINDOW, 0, 0, 0, 0,
                      nullptr))
    return false;
  shadow->MakeLayered();
  shadow->LoadShade(DefaultSkin(), "", nullptr);
  return true;
}

void ShowShadowAt(CLShadwWnd* shadow, int left, int top, int right, int bottom) {
  const int width = right - left, height = bottom - top;
  shadow->MoveTo(left, top, width, height);
  shadow->SetBounds(0, 0, width, height);
  shadow->SetEnabled(true);
  HWND window = shadow->GetHwnd();
  if (shadow->IsLayered() && !shadow->IsResizing()) {
    // A constant alpha of 255 leaves the transparency to the alpha of the individual pixels.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA);
  }
  ShowWindow(window, SW_SHOW);
  shadow->Invalidate(nullptr, true);
}

// For a window at 100, 100 of 400 × 300, the left shadow is 73, 100, 100, 400, the top one 73, 78,
// 527, 100 and the bottom one 73, 400, 527, 432. An unknown side gives an empty rectangle.
RECT ShadowRect(int side, int x, int y, int cx, int cy) {
  switch (side) {
    case kShadowLeft: return RECT{x - kSideWidth, y, x, y + cy};
    case kShadowTop: return RECT{x - kSideWidth, y - kTopHeight, x + cx + kSideWidth, y};
    case kShadowRight: return RECT{x + cx, y, x + cx + kSideWidth, y + cy};
    case kShadowBottom: return RECT{x - kSideWidth, y + cy, x + cx + kSideWidth, y + cy + kBottomHeight};
    default: return RECT{};
  }
}

void PlaceShadows(HWND owner, const WINDOWPOS* position, CLShadwWnd* const shadows[4]) {
  if (!position) return;
  const UINT kept = position->flags & (SWP_NOMOVE | SWP_NOSIZE);
  if (kept == (SWP_NOMOVE | SWP_NOSIZE)) return;  // neither moves nor sizes
  // A record that only moves (or only sizes) the window carries no valid
  // size (or place): the window's current one stands for it.
  RECT current{};
  // While WM_WINDOWPOSCHANGING is being handled the window has not moved yet, so this is still the
  // old rectangle.
  GetWindowRect(owner, &current);
  const int x = (kept & SWP_NOMOVE) ? current.left : position->x;
  const int y = (kept & SWP_NOMOVE) ? current.top : position->y;
  const int cx = (kept & SWP_NOSIZE) ? current.right - current.left : position->cx;
  const int cy = (kept & SWP_NOSIZE) ? current.bottom - current.top : position->cy;
  if (cx <= 0 || cy <= 0 || IsIconic(owner)) return;
  for (int i = 0; i < 4; ++i) {
    if (!shadows[i]) continue;
    const RECT r = ShadowRect(shadows[i]->GetSide(), x, y, cx, cy);
    ShowShadowAt(shadows[i], r.left, r.top, r.right, r.bottom);
  }
}
