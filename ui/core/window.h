#pragma once
// CHWindow: an object bound to one window handle that turns window messages
// into calls of virtual handlers. Windows of the class "CHWindow" are bound
// from their creation; windows of other classes are bound (subclassed) with
// Attach.

#include <windows.h>

#include "ui/core/window_messages.h"

class CHWindow {
 public:
  CHWindow();
  // Unbinds, then destroys the window if it still exists.
  virtual ~CHWindow();

  CHWindow(const CHWindow&) = delete;
  CHWindow& operator=(const CHWindow&) = delete;

  // Each handler gets wParam and lParam unchanged; the base passes the
  // message on to the previous window procedure.
#define CH_DECLARE_HANDLER(name, message) virtual LRESULT name(WPARAM wParam, LPARAM lParam);
  CH_WINDOW_MESSAGE_HANDLERS(CH_DECLARE_HANDLER)
#undef CH_DECLARE_HANDLER

  virtual void OnAttached() {}
  virtual void OnDetached() {}
  // The last call for a window: after WM_NCDESTROY and the unbinding.
  // Objects that own themselves may delete themselves here; nothing touches
  // the object after it.
  virtual void OnFinalMessage(HWND) {}
  // After WM_WINDOWPOSCHANGED when the size may have changed.
  virtual void OnResized() {}
  // Asked first when this object's window sends a WM_NOTIFY; nonzero ends it.
  virtual LRESULT ReflectNotify(NMHDR* header);
  virtual void SetLastModal(HWND dialog);
  virtual void ClearLastModal();
  // Offered every queued message for this window or its descendants; true
  // consumes the message.
  virtual bool PreTranslateMessage(MSG* message);
  virtual LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Every message without a handler above.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled);

  bool Create(HWND parent, const wchar_t* title, const wchar_t* className, DWORD style, DWORD exStyle, int x, int y,
              int width, int height, HMENU menu);
  bool Attach(HWND window);
  HWND Detach();

  void CenterWindow();
  // Gives the window that size and centres it, in one move (every move of
  // a window with drop shadows moves and redraws them too).
  void CenterWindow(int width, int height);
  void MoveTo(int x, int y, int width, int height);
  bool ModifyExStyle(DWORD remove, DWORD add);

  HWND GetHwnd() const { return hwnd_; }
  WNDPROC GetPreviousProc() const { return previousProc_; }

  // The object bound to a window, or null.
  static CHWindow* FromHandle(HWND window);
  // The class procedure of "CHWindow" and the procedure installed by Attach.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  static const wchar_t kClassName[];
  static const wchar_t kBindingProperty[];
  static const wchar_t kLastModalProperty[];

 protected:
  HWND hwnd_ = nullptr;
  WNDPROC previousProc_;

 private:
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
};
