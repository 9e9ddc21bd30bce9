#pragma once
// CXEdit: a single-line editor drawn entirely by the toolkit: its own caret
// blinking on an element timer, selection by dragging the mouse, and the
// keys and characters of edit_rules.h. Every change of the text is reported
// to the parent's OnChildNotify as WM_COMMAND with EN_UPDATE in the high
// word of wParam.

#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

#include "ui/edit/edit_box.h"
#include "ui/edit/edit_rules.h"
#include "ui/skin/gdiplus_session.h"

class CXEdit : public UIEditBox {
 public:
  CXEdit();
  ~CXEdit() override;

  // Text in black in the text area shrunk by the margins, the selection
  // white on blue, the caret as a line when there is no selection. The
  // skin's text colour never shows.
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

  // Press: caret and selection to the character boundary under the point,
  // then a drag selects until the button goes up (the mouse is captured).
  LRESULT OnPress(WPARAM keys, POINT* point) override;
  // Selects all.
  LRESULT OnDoubleClick(WPARAM keys, POINT* point) override;
  LRESULT OnClick(WPARAM keys, POINT* point) override;
  LRESULT OnHoverMove(WPARAM keys, POINT* point) override;
  bool OnQueryCursor() override;
  LRESULT OnFocusGained(UIObject* previousFocus) override;
  LRESULT OnFocusLost(UIObject* newFocus) override;
  void OnTimerFired(UINT_PTR timerId) override;
  LRESULT OnKeyPress(WPARAM virtualKey, LPARAM keyData) override;
  LRESULT OnCharInput(WPARAM character, LPARAM keyData) override;

  // A text is required (null is ignored). A different text moves the caret
  // to its end; the selection stays. Notifies the parent.
  void SetText(const wchar_t* text) override;

  int GetCaret() const { return state_.caret; }
  int GetSelectionStart() const { return state_.start; }
  int GetSelectionEnd() const { return state_.end; }
  bool IsCaretVisible() const { return caretVisible_ != 0; }
  UINT_PTR GetBlinkTimer() const { return blinkTimer_; }

 private:
  // The character boundary under a client point.
  int PositionAt(POINT point);
  // Width of the first `count` characters in the owning window's buffer DC.
  int TextWidth(int count);
  // After the text changed: the parent learns it, the box repaints.
  void NotifyChanged();
  void SyncText() { text_ = state_.text; }

  GdiplusUse gdiplus_;  // the brush needs GDI+ for the box's whole life
  Gdiplus::GpSolidFill* selectionBrush_ = nullptr;
  int caretVisible_ = 0;
  EditState state_;
  UINT_PTR blinkTimer_ = static_cast<UINT_PTR>(-1);
};
