/*
 * Draws and drives a text editor without a system edit control. Mouse, key and character input
 * changes state_, mostly through the rules of edit_rules, and then requests a repaint; Paint draws
 * either the caret or the selection from that state. Changes of the text go through NotifyChanged,
 * which copies state_.text to the base's text_ before the parent hears of it. The focus handlers
 * start and stop the timer that toggles caretVisible_.
 */
#include "ui/edit/x_edit.h"

#include <algorithm>

#include "ui/skin/gdiplus_session.h"
#include "ui/controls/capture_loop.h"
#include "ui/controls/control_skin.h"
#include "ui/skin/skin_paint.h"

namespace gp = Gdiplus::DllExports;

namespace {

constexpr Gdiplus::ARGB kSelectionColor = 0xFF3399FF;
constexpr Gdiplus::ARGB kCaretColor = 0xFE000000;
constexpr UINT kBlinkMs = 500;
constexpr COLORREF kBlack = 0, kWhite = 0xFFFFFF;
// EN_UPDATE in the high word, control id 0 in the low word.
constexpr WPARAM kChangeNotification = static_cast<WPARAM>(EN_UPDATE) << 16;

// A GDI+ graphics object on a DC for one drawing.
class Graphics {
 public:
  explicit Graphics(HDC dc) {
    if (gdiplus_.started()) gp::GdipCreateFromHDC(dc, &graphics_);
  }
  ~Graphics() {
    if (graphics_) gp::GdipDeleteGraphics(graphics_);
  }
  Gdiplus::GpGraphics* get() const { return graphics_; }

 private:
  // The destructor body deletes graphics_ before this member is destroyed, so GDI+ is still held
  // in use at that moment.
  GdiplusUse gdiplus_;
  Gdiplus::GpGraphics* graphics_ = nullptr;
};

}  // namespace

CXEdit::CXEdit() {
  if (gdiplus_.started()) gp::GdipCreateSolidFill(kSelectionColor, &selectionBrush_);
}

CXEdit::~CXEdit() {
  if (selectionBrush_) gp::GdipDeleteBrush(selectionBrush_);
}

int CXEdit::TextWidth(int count) {
  // A zero width also stands for a missing DC or a failed measurement. The count must not exceed
  // the text length, so callers pass clamped positions.
  if (count <= 0) return 0;
  HDC dc = GetPaintDC();
  SIZE size{};
  if (!dc || !GetTextExtentPoint32W(dc, state_.text.c_str(), count, &size)) return 0;
  return size.cx;
}

void CXEdit::Paint(HDC dc, const RECT*, const RECT*) {
  DrawSkinPart(rect_, background_, dc);
  // Out-of-range positions would make substr throw or TextWidth read past the text.
  ClampEditState(state_);
  const RECT T = ShrinkBy(textArea_, margins_);
  const std::wstring& text = state_.text;
  if (!state_.HasSelection()) {
    normalStyle_.color = kBlack;
    DrawSkinText(T, text.c_str(), &T, dc, normalStyle_);
    if (!caretVisible_) return;
    const int x = T.left + TextWidth(state_.caret) + 2;
    // Centres a 16 pixel band in the text area. Example: top 10 and bottom 40 give y0 = 10 + (30 -
    // 16) / 2 = 17, and the line runs down to 31.
    const int y0 = T.top + (T.bottom - T.top - 16) / 2;
    Graphics graphics(dc);
    Gdiplus::GpPen* pen = nullptr;
    if (graphics.get() && gp::GdipCreatePen1(kCaretColor, 1.0f, Gdiplus::UnitWorld, &pen) == Gdiplus::Ok) {
      gp::GdipDrawLineI(graphics.get(), pen, x, y0, x, y0 + 14);
      gp::GdipDeletePen(pen);
    }
    return;
  }
  // Left of the selection, the selection, right of it.
  int x = T.left;
  const auto piece = [&](int from, int to, COLORREF color) {
    normalStyle_.color = color;
    const std::wstring part = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    DrawSkinText(RECT{x, T.top, T.right, T.bottom}, part.c_str(), &T, dc, normalStyle_);
  };
  if (state_.start >= 1) {
    piece(0, state_.start, kBlack);
    x += TextWidth(state_.start);
  }
  // A difference of prefix widths, the same measure PositionAt uses, so the highlight matches the
  // boundaries the mouse selects. Example: prefixes of 50 and 20 pixels give 30.
  const int selectedWidth = TextWidth(state_.end) - TextWidth(state_.start);
  {
    // The inner block deletes the graphics object before more text is drawn on the same DC, so the
    // fill is finished and the white text lands on top of it.
    Graphics graphics(dc);
    if (graphics.get() && selectionBrush_)
      gp::GdipFillRectangleI(graphics.get(), selectionBrush_, x + 2, T.top + (T.bottom - T.top - 18) / 2,
                             selectedWidth, 17);
  }
  piece(state_.start, state_.end, kWhite);
  x += selectedWidth;
  if (state_.end < static_cast<int>(text.size())) piece(state_.end, static_cast<int>(text.size()), kBlack);
}

int CXEdit::PositionAt(POINT point) {
  const int left = rect_.left + margins_.left;
  const bool withinHeight = point.y >= rect_.top && point.y < rect_.bottom;
  // Example: with left 10 and a first character 8 wide, x = 15 is 3 from its end and 5 from its
  // start, giving position 1; x = 14 is a tie and gives 0.
  return EditPositionAt(point.x, withinHeight, left, static_cast<int>(state_.text.size()),
                        [this](int n) { return TextWidth(n); });
}

LRESULT CXEdit::OnPress(WPARAM, POINT* point) {
  HWND host = GetHostWindow();
  if (!host) return 0;
  const int anchor = PositionAt(*point);
  state_.caret = state_.start = state_.end = anchor;
  Invalidate(nullptr, true);
  // Each drag starts afresh from the press position.
  int last = anchor;
  RunCaptureLoop(host, [&](const MSG& message) {
    // Escape ends the drag but keeps what has been selected so far.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return CaptureStep::kEnd;
    if (message.message == WM_LBUTTONUP) return CaptureStep::kDispatchThenEnd;
    if (message.message != WM_MOUSEMOVE || message.hwnd != host) return CaptureStep::kDispatch;
    // With the mouse captured, points left of or above the window are negative; the cast to short
    // keeps the sign, so 0xFFFB is read as -5.
    const POINT at{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
    const int b = PositionAt(at);
    if (b != last) {
      last = b;
      // Ordering the two ends keeps start <= end when dragging leftwards: anchor 5 and b = 2
      // select [2, 5). The caret stays at the anchor.
      state_.start = (std::min)(anchor, b);
      state_.end = (std::max)(anchor, b);
      Invalidate(nullptr, true);
    }
    return CaptureStep::kTaken;
  });
  caretVisible_ = 1;
  Invalidate(nullptr, true);
  return 0;
}

LRESULT CXEdit::OnDoubleClick(WPARAM, POINT*) {
  state_.start = 0;
  state_.caret = state_.end = static_cast<int>(state_.text.size());
  caretVisible_ = 1;
  Invalidate(nullptr, true);
  return 0;
}

LRESULT CXEdit::OnClick(WPARAM, POINT*) { return 0; }
LRESULT CXEdit::OnHoverMove(WPARAM, POINT*) { return 0; }

bool CXEdit::OnQueryCursor() {
  ::SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
  return true;
}

LRESULT CXEdit::OnFocusGained(UIObject*) {
  caretVisible_ = 1;
  blinkTimer_ = SetTimer(this, kBlinkMs, this);
  Invalidate(nullptr, true);
  return 0;
}

LRESULT CXEdit::OnFocusLost(UIObject*) {
  caretVisible_ = 0;
  KillTimer(this, blinkTimer_);
  // This value marks that no blink timer runs. A late tick with the old id then fails the
  // comparison in OnTimerFired and does not turn the caret back on.
  blinkTimer_ = static_cast<UINT_PTR>(-1);
  Invalidate(nullptr, true);
  return 0;
}

void CXEdit::OnTimerFired(UINT_PTR timerId) {
  if (timerId != blinkTimer_) {
    KillTimer(this, timerId);
    return;
  }
  caretVisible_ = !caretVisible_;
  Invalidate(nullptr, true);
}

void CXEdit::NotifyChanged() {
  // The copy comes first so that a parent calling GetText from its notification handler gets the
  // new text.
  SyncText();
  if (parent_) parent_->OnChildNotify(this, WM_COMMAND, kChangeNotification, 0);
  Invalidate(nullptr, true);
}

LRESULT CXEdit::OnKeyPress(WPARAM virtualKey, LPARAM) {
  switch (ApplyEditKey(state_, static_cast<unsigned>(virtualKey))) {
    case EditOutcome::kTextChanged: NotifyChanged(); break;
    case EditOutcome::kMoved: Invalidate(nullptr, true); break;
    case EditOutcome::kCaretHidden: caretVisible_ = 0; break;
    case EditOutcome::kNothing: break;
  }
  return 0;
}

LRESULT CXEdit::OnCharInput(WPARAM character, LPARAM) {
  // A refused character leaves the text and the selection as they were and sends no notification.
  if (ApplyEditCharacter(state_, static_cast<wchar_t>(character))) NotifyChanged();
  return 0;
}

void CXEdit::SetText(const wchar_t* text) {
  if (!text) return;
  // Setting an equal text leaves the caret alone, yet the parent is still notified below.
  if (state_.text != text) {
    state_.text = text;
    state_.caret = static_cast<int>(state_.text.size());
    // The selection stays, but never beyond the new text.
    ClampEditState(state_);
  }
  NotifyChanged();
}
