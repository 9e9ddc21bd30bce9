#pragma once
// CXEditCtrl: a box that, while it has the focus, lays a real Windows "Edit"
// control (its in-place window, CXEditWnd) over itself and takes the text
// back when that control loses the focus. Empty, it shows a placeholder.

#include "ui/core/window.h"
#include "ui/edit/edit_box.h"

class CXEditCtrl;

// The in-place window: an "Edit" child of the owning window. On losing the
// focus it hands its text to the control and closes; it deletes itself when
// its window is gone.
class CXEditWnd : public CHWindow {
 public:
  explicit CXEditWnd(CXEditCtrl* owner) : owner_(owner) {}

  LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam) override;
  // The window is gone: the control forgets it and the object deletes itself.
  void OnFinalMessage(HWND window) override;

  // The control is going away: the window no longer reports to it.
  void ForgetOwner() { owner_ = nullptr; }
  void SetCommitReady() { commit_ = true; }

 private:
  CXEditCtrl* owner_;
  bool commit_ = false;  // set once the window is fully set up
};

class CXEditCtrl : public UIEditBox {
 public:
  static constexpr int kTextLimit = 255;

  CXEditCtrl();
  // Closes a still open in-place window.
  ~CXEditCtrl() override;

  // The background, then the text (or, while empty, the placeholder) in the
  // "normal" style; the text margins are not applied.
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  LRESULT OnFocusGained(UIObject* previousFocus) override;
  LRESULT OnFocusLost(UIObject* newFocus) override;
  // Selects the in-place window's text, or opens the window again.
  LRESULT OnPress(WPARAM keys, POINT* point) override;
  bool OnQueryCursor() override;

  CXEditWnd* GetInPlaceWindow() const { return inPlace_; }
  bool IsFocused() const { return focused_; }

  // Where the in-place window goes, in the owning window's client
  // coordinates, for the "size" values x, y, w, h: 4 pixels in from the
  // sides, and 5 below the top and 3 above the bottom of a control on a page
  // at y 48; a window that would be higher than 22 is 22 high and centred.
  static RECT InPlaceRect(int x, int y, int w, int h);

  // Text placeholder of an empty box.
  static const wchar_t kPlaceholder[];

 private:
  friend class CXEditWnd;
  // Opens the in-place window with the text, focused.
  void CreateInPlaceWindow();
  // From the in-place window as it loses the focus.
  void TakeBackText(const std::wstring& text);
  void InPlaceWindowGone() { inPlace_ = nullptr; }

  CXEditWnd* inPlace_ = nullptr;
  HFONT font_ = nullptr;  // the toolkit's shared default font, not owned
  bool focused_ = false;
};
