#include "ui/core/window.h"

const wchar_t CHWindow::kClassName[] = L"CHWindow";
const wchar_t CHWindow::kBindingProperty[] = L"CHWindow";
const wchar_t CHWindow::kLastModalProperty[] = L"PropLastModal";

CHWindow::CHWindow() : previousProc_(&DefWindowProcW) {}

CHWindow::~CHWindow() {
  // Unbinding comes first, so the messages sent by DestroyWindow go to the previous procedure and
  // not to an object whose derived part is already destroyed.
  HWND window = Detach();
  if (window && IsWindow(window)) DestroyWindow(window);
}

#define CH_DEFINE_HANDLER(name, message) \
  LRESULT CHWindow::name(WPARAM wParam, LPARAM lParam) { return DefaultProc(message, wParam, lParam); }
CH_WINDOW_MESSAGE_HANDLERS(CH_DEFINE_HANDLER)
#undef CH_DEFINE_HANDLER

LRESULT CHWindow::ReflectNotify(NMHDR*) { return 0; }

void CHWindow::SetLastModal(HWND dialog) {
  if (hwnd_) SetPropW(hwnd_, kLastModalProperty, dialog);
}

void CHWindow::ClearLastModal() {
  if (hwnd_) RemovePropW(hwnd_, kLastModalProperty);
}

bool CHWindow::PreTranslateMessage(MSG*) { return false; }

LRESULT CHWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(previousProc_, hwnd_, message, wParam, lParam);
}

LRESULT CHWindow::OnMessage(UINT, WPARAM, LPARAM, bool* handled) {
  *handled = false;
  return 0;
}

bool CHWindow::Create(HWND parent, const wchar_t* title, const wchar_t* className, DWORD style, DWORD exStyle, int x,
                      int y, int width, int height, HMENU menu) {
  HWND window =
      CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, nullptr, this);
  if (window) {
    hwnd_ = window;
    Attach(window);  // windows of class "CHWindow" are bound already
  }
  return hwnd_ && IsWindow(hwnd_);
}

bool CHWindow::Attach(HWND window) {
  // A window that already carries the property is refused. This keeps one object per window and
  // stops WindowProc from being saved as its own previous procedure, which would recurse
  // endlessly.
  if (!IsWindow(window) || GetPropW(window, kBindingProperty)) return false;
  hwnd_ = window;
  // The property must be in place before the procedure is switched, since WindowProc finds the
  // object through it.
  SetPropW(window, kBindingProperty, this);
  previousProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CHWindow::WindowProc)));
  OnAttached();
  return true;
}

HWND CHWindow::Detach() {
  HWND window = hwnd_;
  if (window && IsWindow(window)) {
    RemovePropW(window, kBindingProperty);
    if (HWND dialog = static_cast<HWND>(GetPropW(window, kLastModalProperty))) {
      EndDialog(dialog, IDCANCEL);
      RemovePropW(window, kLastModalProperty);
    }
    if (previousProc_) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
      OnDetached();
    }
  }
  hwnd_ = nullptr;
  return window;
}

void CHWindow::CenterWindow() {
  if (!hwnd_) return;
  RECT own{};
  GetWindowRect(hwnd_, &own);
  CenterWindow(own.right - own.left, own.bottom - own.top);
}

void CHWindow::CenterWindow(int width, int height) {
  if (!hwnd_) return;
  RECT reference{};
  const bool child = (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD) != 0;
  if (child) {
    GetClientRect(GetParent(hwnd_), &reference);
  } else {
    GetWindowRect(GetDesktopWindow(), &reference);
  }
  const int left = reference.left + ((reference.right - reference.left) - width) / 2;
  const int top = reference.top + ((reference.bottom - reference.top) - height) / 2;
  MoveWindow(hwnd_, left, top, width, height, IsWindowVisible(hwnd_));
}

void CHWindow::MoveTo(int x, int y, int width, int height) {
  if (hwnd_) MoveWindow(hwnd_, x, y, width, height, IsWindowVisible(hwnd_));
}

bool CHWindow::ModifyExStyle(DWORD remove, DWORD add) {
  if (!hwnd_) return false;
  const DWORD old = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE));
  // A bit in both masks ends up set, because add is applied last.
  const DWORD updated = (old & ~remove) | add;
  if (updated == old) return false;
  SetWindowLongW(hwnd_, GWL_EXSTYLE, static_cast<LONG>(updated));
  return true;
}

CHWindow* CHWindow::FromHandle(HWND window) {
  return window ? static_cast<CHWindow*>(GetPropW(window, kBindingProperty)) : nullptr;
}

LRESULT CALLBACK CHWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CHWindow* self = FromHandle(window);
  if (!self) {
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, carry no creation data
    // and get the default handling.
    if (message != WM_NCCREATE && message != WM_CREATE) return DefWindowProcW(window, message, wParam, lParam);
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = create ? static_cast<CHWindow*>(create->lpCreateParams) : nullptr;
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    self->hwnd_ = window;
    SetPropW(window, kBindingProperty, self);
  }
  return self->Dispatch(message, wParam, lParam);
}

LRESULT CHWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // Three messages do more than call their handler.
  if (message == WM_WINDOWPOSCHANGED) {
    LRESULT result = OnWindowPosChanged(wParam, lParam);
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    // Either flag alone is enough to suppress OnResized.
    if (pos && !(pos->flags & (SWP_NOSIZE | SWP_NOCOPYBITS))) OnResized();
    return result;
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header) {
      if (CHWindow* sender = FromHandle(header->hwndFrom)) {
        if (LRESULT reflected = sender->ReflectNotify(header)) return reflected;
      }
    }
    return OnNotify(wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    // Detach clears hwnd_ and OnFinalMessage may delete this object, so the handle and the result
    // are kept in locals.
    HWND window = hwnd_;
    LRESULT result = OnNcDestroy(wParam, lParam);
    Detach();
    OnFinalMessage(window);
    return result;
  }
  switch (message) {
#define CH_DISPATCH_HANDLER(name, msg) \
  case msg:                            \
    return name(wParam, lParam);
    CH_WINDOW_MESSAGE_HANDLERS(CH_DISPATCH_HANDLER)
#undef CH_DISPATCH_HANDLER
    default:
      break;
  }
  bool handled = false;
  LRESULT result = OnMessage(message, wParam, lParam, &handled);
  return handled ? result : DefaultProc(message, wParam, lParam);
}
