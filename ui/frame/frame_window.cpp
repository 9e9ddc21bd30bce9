/*
 * Turns a plain popup into a skinned frame whose title band and borders are parts of the client
 * area. ApplySkin loads the images and creates the buttons, then calls OnSized, which turns the
 * image sizes and rect_ into the client and edge rectangles. Paint draws into those rectangles and
 * OnNcHitTest reads them to tell Windows where the window can be dragged or sized. A button click
 * travels from OnChildNotify as WM_SYSCOMMAND to the window, and OnSysCommand then swaps the
 * maximize and restore buttons.
 */
#include "ui/frame/frame_window.h"

#include <string>

#include "ui/controls/button.h"
#include "ui/controls/control_kinds.h"
#include "ui/skin/skin_paint.h"

namespace {
// Size of the resize corners and height of the top resize border.
constexpr int kCorner = 4;
constexpr int kTopBorder = 2;
}  // namespace

// Top and bottom take the full width, and the sides fill the height between them, so corners
// belong to the top and bottom edges. For 800 × 600 with t = 30 and l = r = b = 4, the client is
// 4, 30, 796, 596 and the left edge 0, 30, 4, 596.
FrameRects ComputeFrameRects(int W, int H, int t, int l, int r, int b) {
  FrameRects rects;
  rects.client = RECT{l, t, W - r, H - b};
  rects.top = RECT{0, 0, W, t};
  rects.left = RECT{0, t, l, H - b};
  rects.right = RECT{W - r, t, W, H - b};
  rects.bottom = RECT{0, H - b, W, H};
  return rects;
}

UIFrameWindow::UIFrameWindow() { kind_ = kKindFrameWindow; }

// Skips the default processing, which would draw the standard frame over the skin.
LRESULT UIFrameWindow::OnNcPaint(WPARAM, LPARAM) { return 0; }

// TRUE lets the activation change go ahead; leaving out the default processing keeps Windows from
// redrawing a caption in its active or inactive look.
LRESULT UIFrameWindow::OnNcActivate(WPARAM, LPARAM) { return TRUE; }

LRESULT UIFrameWindow::OnCreate(WPARAM, LPARAM) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so either one alone is enough to get here
  // and both are cleared. WS_THICKFRAME stays, and OnNcHitTest relies on it to recognise a
  // resizable window.
  if (style & WS_CAPTION) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
    // The frame computed for the caption goes as well.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A window created at its final size gets no size change before the skin
  // is applied: its rectangle starts as the client area it was created with.
  ::GetClientRect(hwnd_, &rect_);
  return 0;
}

LRESULT UIFrameWindow::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  // The default processing writes its own client rectangle into rgrc[0], so it has to run before
  // that entry is replaced below.
  const LRESULT result = DefaultProc(WM_NCCALCSIZE, wParam, lParam);
  // Only with a nonzero wParam does lParam point to NCCALCSIZE_PARAMS; otherwise it is a single
  // RECT and the cast would be wrong.
  if (wParam) {
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    if (params && params->lppos) {
      const WINDOWPOS& pos = *params->lppos;
      params->rgrc[0] = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    }
  }
  return result;
}

bool UIFrameWindow::ChildBlocksDrag(POINT p) const {
  for (const UIObject* child : children_) {
    if (!child->IsDragThrough() && PtInRect(&child->GetRect(), p)) return true;
  }
  return false;
}

LRESULT UIFrameWindow::OnNcHitTest(WPARAM wParam, LPARAM lParam) {
  // Screen coordinates are negative on a monitor left of or above the primary one. The casts to
  // short keep the sign: a low word of 0xFFF6 becomes -10, not 65526.
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(hwnd_, &p);
  const LRESULT defaultResult = DefaultProc(WM_NCHITTEST, wParam, lParam);
  if (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_THICKFRAME) return ResizeHitTest(p, defaultResult);
  if (PtInRect(&edges_[kTop].rect, p) && !ChildBlocksDrag(p)) return HTCAPTION;
  return defaultResult;
}

// The edges are tested in turn and the first hit decides. Only the top edge gives way to children;
// there the default answer lets the child get its mouse input. An edge of zero width or height
// contains no point and so offers no sizing.
LRESULT UIFrameWindow::ResizeHitTest(POINT p, LRESULT defaultResult) const {
  const RECT& top = edges_[kTop].rect;
  const RECT& left = edges_[kLeft].rect;
  const RECT& right = edges_[kRight].rect;
  const RECT& bottom = edges_[kBottom].rect;
  if (PtInRect(&top, p)) {
    if (ChildBlocksDrag(p)) return defaultResult;
    // Corners come before the border, and the border before the caption. In a band 800 wide and 30
    // high, (1, 1) gives HTTOPLEFT, (100, 1) HTTOP and (100, 10) HTCAPTION.
    if (p.x < top.left + kCorner && p.y < top.top + kCorner) return HTTOPLEFT;
    if (p.x >= top.right - kCorner && p.y < top.top + kCorner) return HTTOPRIGHT;
    if (p.y < top.top + kTopBorder) return HTTOP;
    return HTCAPTION;
  }
  // The side edges end where the bottom edge begins, so their last 4 rows extend the bottom
  // corners upwards. With left.bottom at 596, y from 592 to 595 gives HTBOTTOMLEFT.
  if (PtInRect(&left, p)) return p.y >= left.bottom - kCorner ? HTBOTTOMLEFT : HTLEFT;
  if (PtInRect(&right, p)) return p.y >= right.bottom - kCorner ? HTBOTTOMRIGHT : HTRIGHT;
  if (PtInRect(&bottom, p)) {
    if (p.x < bottom.left + kCorner) return HTBOTTOMLEFT;
    if (p.x >= bottom.right - kCorner) return HTBOTTOMRIGHT;
    return HTBOTTOM;
  }
  return defaultResult;
}

LRESULT UIFrameWindow::OnSysCommand(WPARAM wParam, LPARAM lParam) {
  // The command has to be carried out first, so that IsZoomed below reports the new state.
  const LRESULT result = DefaultProc(WM_SYSCOMMAND, wParam, lParam);
  if (maximizeButton_ && restoreButton_) {
    const bool zoomed = hwnd_ && IsZoomed(hwnd_);
    maximizeButton_->SetVisible(!zoomed);
    restoreButton_->SetVisible(zoomed);
  }
  return result;
}

void UIFrameWindow::Paint(HDC dc, const RECT*, const RECT*) {
  DrawSkinPart(clientRect_, clientBackground_, dc);
  for (const Edge& edge : edges_) DrawSkinPart(edge.rect, edge.normal, dc);
}

bool UIFrameWindow::ApplySkin(IResource* skin, const char* path, const Json::Value* base) {
  const Json::Value* node = skin->FindNode(path, base);
  clientBackground_ = skin->GetImagePart("Client/bkgnd", node);
  // The order must match the Side enum, because the loop index selects the entry in edges_.
  const char* const sides[4] = {"Frames/Top/", "Frames/Left/", "Frames/Right/", "Frames/Bottom/"};
  for (int i = 0; i < 4; ++i) {
    edges_[i].normal = skin->GetImagePart((std::string(sides[i]) + "normal").c_str(), node);
    edges_[i].grayed = skin->GetImagePart((std::string(sides[i]) + "grayed").c_str(), node);
  }
  const struct {
    const char* path;
    UIButton** field;
  } buttons[] = {{"SysBtns/Close", &closeButton_},
                 {"SysBtns/Restore", &restoreButton_},
                 {"SysBtns/Maximize", &maximizeButton_},
                 {"SysBtns/Minimize", &minimizeButton_}};
  for (const auto& button : buttons) {
    // A button missing from the skin leaves its field null, which OnSysCommand and OnChildNotify
    // both check for.
    if (!skin->FindNode(button.path, node)) continue;
    auto* made = new UIButton;
    made->ApplySkin(skin, button.path, node);
    AddChild(made, this);
    *button.field = made;
  }
  if (restoreButton_) restoreButton_->SetVisible(false);
  // Must follow the image loading: the edge rectangles are computed from the sizes of the normal
  // parts.
  OnSized();
  return true;
}

LRESULT UIFrameWindow::OnChildNotify(UIObject* sender, UINT message, WPARAM, LPARAM) {
  if (message != WM_COMMAND || !hwnd_) return 0;
  const struct {
    UIButton* button;
    WPARAM command;
  } commands[] = {{closeButton_, SC_CLOSE}, {maximizeButton_, SC_MAXIMIZE}, {minimizeButton_, SC_MINIMIZE},
                  {restoreButton_, SC_RESTORE}};
  for (const auto& command : commands) {
    // The null check keeps a null sender from matching a button the skin does not have.
    if (command.button && sender == command.button) {
      SendMessageW(hwnd_, WM_SYSCOMMAND, command.command, 0);
      break;
    }
  }
  return 0;
}

void UIFrameWindow::OnSized() {
  const FrameRects rects =
      ComputeFrameRects(rect_.right - rect_.left, rect_.bottom - rect_.top, edges_[kTop].normal.bgHeight,
                        edges_[kLeft].normal.bgWidth, edges_[kRight].normal.bgWidth, edges_[kBottom].normal.bgHeight);
  clientRect_ = rects.client;
  edges_[kTop].rect = rects.top;
  edges_[kLeft].rect = rects.left;
  edges_[kRight].rect = rects.right;
  edges_[kBottom].rect = rects.bottom;
  // The rectangles above are updated even without a window; only the region needs one.
  if (!hwnd_ || !IsWindow(hwnd_)) return;
  if (layered_) {
    SetWindowRgn(hwnd_, nullptr, FALSE);
  } else {
    // The window owns the region from here on.
    HRGN shape = CreateRectRgn(0, 0, rect_.right - rect_.left + 1, rect_.bottom - rect_.top + 1);
    // Windows takes over the region only on success, so after a failure it is still ours to
    // delete.
    if (shape && !SetWindowRgn(hwnd_, shape, IsWindowVisible(hwnd_))) DeleteObject(shape);
  }
}
