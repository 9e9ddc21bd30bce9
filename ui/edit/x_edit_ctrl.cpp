/*
 * Shows a text or placeholder and edits it through a temporary system edit control. Gaining the
 * focus opens that control with a copy of text_; when it loses the focus, it passes its text to
 * TakeBackText and posts itself WM_CLOSE. Its destruction leads to OnFinalMessage, which clears
 * inPlace_ and deletes the window object. The two objects point at each other, so whichever goes
 * first must cut the other's pointer.
 */
#include "ui/edit/x_edit_ctrl.h"

#include "ui/skin/skin_paint.h"

const wchar_t CXEditCtrl::kPlaceholder[] = L"其他原因，请输入";

namespace {
constexpr int kInPlaceHeight = 22;
// The in-place window is a child of the owning window; nothing uses its
// notifications.
constexpr UINT_PTR kInPlaceId = 0x3E8;
}  // namespace

LRESULT CXEditWnd::OnKillFocus(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefaultProc(WM_KILLFOCUS, wParam, lParam);
  // Until SetCommitReady is called, a focus loss during setup must not overwrite the owner's text
  // or close the window.
  if (commit_ && hwnd_) {
    const int length = GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The buffer has one extra place for the terminator, and the resize to the copied count drops
    // it: length 3 uses a buffer of 4 and ends at 3.
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, &text[0], length + 1)));
    if (owner_) owner_->TakeBackText(text);
    SetWindowTextW(hwnd_, text.c_str());
    // Posting lets this focus handler return before the window is destroyed and the object deletes
    // itself.
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }
  return result;
}

void CXEditWnd::OnFinalMessage(HWND) {
  if (owner_) owner_->InPlaceWindowGone();
  delete this;
}

CXEditCtrl::CXEditCtrl() : font_(DefaultFont()) {}

CXEditCtrl::~CXEditCtrl() {
  if (inPlace_) {
    // The close is handled only after this destructor has returned, so the window must forget its
    // owner now.
    inPlace_->ForgetOwner();
    if (IsWindow(inPlace_->GetHwnd())) PostMessageW(inPlace_->GetHwnd(), WM_CLOSE, 0, 0);
    inPlace_ = nullptr;
  }
}

RECT CXEditCtrl::InPlaceRect(int x, int y, int w, int h) {
  RECT r{x + 4, y + 53, x + w - 4, y + h + 45};
  // The plain height is h - 8, so this applies when h is over 30. Example: y = 0 and h = 40 give
  // 53 to 85, which becomes top 53 + (40 - 30) / 2 = 58 and bottom 80.
  if (r.bottom - r.top > kInPlaceHeight) {
    r.top = y + 53 + (h - 30) / 2;
    r.bottom = r.top + kInPlaceHeight;
  }
  return r;
}

void CXEditCtrl::Paint(HDC dc, const RECT*, const RECT*) {
  DrawSkinPart(rect_, background_, dc);
  const bool empty = text_.empty();
  const RECT area = empty ? RECT{textArea_.left + 10, textArea_.top + 2, textArea_.right, textArea_.bottom}
                          : RECT{textArea_.left + 2, textArea_.top + 2, textArea_.right, textArea_.bottom};
  DrawSkinText(area, empty ? kPlaceholder : text_.c_str(), &area, dc, normalStyle_);
}

void CXEditCtrl::CreateInPlaceWindow() {
  HWND host = GetHostWindow();
  if (!host) return;
  const RECT r = InPlaceRect(spec_.x, spec_.y, spec_.w, spec_.h);
  auto* window = new CXEditWnd(this);
  if (!window->Create(host, L"", L"Edit", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, r.left, r.top,
                      r.right - r.left, r.bottom - r.top, reinterpret_cast<HMENU>(kInPlaceId))) {
    // An "Edit" window is bound only after its creation succeeded, so no OnFinalMessage comes to
    // delete the object here.
    delete window;  // the box keeps its text and paints as before
    return;
  }
  inPlace_ = window;
  HWND edit = window->GetHwnd();
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  SendMessageW(edit, EM_LIMITTEXT, kTextLimit, 0);
  SetWindowTextW(edit, text_.c_str());
  SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
  EnableWindow(edit, enabled_ ? TRUE : FALSE);
  SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
  ShowWindow(edit, SW_SHOWNOACTIVATE);
  SetFocus(edit);
  window->SetCommitReady();
}

void CXEditCtrl::TakeBackText(const std::wstring& text) {
  text_ = text;
  Invalidate(nullptr, true);
}

LRESULT CXEditCtrl::OnFocusGained(UIObject*) {
  if (!inPlace_) CreateInPlaceWindow();
  Invalidate(nullptr, true);
  focused_ = true;
  return 0;
}

LRESULT CXEditCtrl::OnFocusLost(UIObject*) {
  focused_ = false;
  return 0;
}

LRESULT CXEditCtrl::OnPress(WPARAM, POINT*) {
  if (!enabled_) return 0;
  ReleaseCapture();
  if (inPlace_ && IsWindow(inPlace_->GetHwnd())) {
    const int length = GetWindowTextLengthW(inPlace_->GetHwnd());
    SendMessageW(inPlace_->GetHwnd(), EM_SETSEL, 0, length > 0 ? length : 1);
  } else if (focused_) {
    CreateInPlaceWindow();
  }
  return 0;
}

bool CXEditCtrl::OnQueryCursor() {
  ::SetCursor(LoadCursorW(nullptr, enabled_ ? IDC_IBEAM : IDC_ARROW));
  return true;
}
