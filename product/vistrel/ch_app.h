#pragma once
// CHApp: base of the product's application object. The program defines one
// static instance of a derived class; its construction registers it, so that
// GetApp returns it.

#include <windows.h>

#include "product/vistrel/vistrel_api.h"

class VISTREL_API CHApp {
 public:
  CHApp();
  virtual ~CHApp();
  CHApp(const CHApp&) = delete;
  CHApp& operator=(const CHApp&) = delete;

  // Non-zero to go on to Run.
  virtual BOOL InitInstance() = 0;
  // The program's exit work; returns 1.
  virtual int ExitInstance() = 0;
  // The program's main window, or null when it has none of its own.
  virtual HWND GetMainWnd() = 0;
  // The message loop; returns the exit code.
  virtual int Run();
  // Lets the browser runtime do its pending work; called after every message.
  virtual int CefRun();

  // Keeps the entry-point arguments, initialises the common controls and
  // registers the window class "CHWindow" of the product's windows.
  // Non-zero on success.
  BOOL InitApplication(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
  // Offers a message to the product's windows before it is dispatched;
  // non-zero when it was consumed (keyboard navigation of dialogs).
  static BOOL PreTranslateMessage(MSG* message);

  HINSTANCE GetInstance() const { return instance_; }
  HINSTANCE GetPreviousInstance() const { return previous_; }
  LPWSTR GetCommandLine() const { return commandLine_; }
  int GetShowCommand() const { return showCommand_; }

 private:
  HINSTANCE instance_ = nullptr;
  HINSTANCE previous_ = nullptr;
  LPWSTR commandLine_ = nullptr;
  int showCommand_ = 0;
};

// The program's application object, or null before it is constructed.
VISTREL_API CHApp* GetApp();
