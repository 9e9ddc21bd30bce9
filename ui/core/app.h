#pragma once
// CHApp: the one application object of a program, its window class and its
// message loop. The program's single static instance of a derived class
// registers itself on construction; GetApp returns it.

#include <windows.h>

class CHWindow;

class CHApp {
 public:
  CHApp();
  virtual ~CHApp();
  CHApp(const CHApp&) = delete;
  CHApp& operator=(const CHApp&) = delete;

  // Creates the main window; false ends the program with exit code 0.
  virtual bool InitInstance() = 0;
  // Called once after the message loop ends.
  virtual bool ExitInstance() = 0;
  virtual CHWindow* GetMainWnd() = 0;

  // Stores the entry-point arguments, initialises common controls and
  // registers the window class "CHWindow". 0 on failure.
  ATOM InitApplication(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
  // The message loop, then ExitInstance; returns the WM_QUIT exit code.
  int Run();
  // Offers a message to the bound window objects along its parent chain.
  static bool PreTranslateMessage(MSG* message);

  int GetShowCommand() const { return showCommand_; }
  LPWSTR GetCommandLine() const { return commandLine_; }
  HINSTANCE GetInstance() const { return instance_; }
  HINSTANCE GetPreviousInstance() const { return previousInstance_; }

 protected:
  int showCommand_ = 0;
  LPWSTR commandLine_ = nullptr;
  HINSTANCE instance_ = nullptr;
  HINSTANCE previousInstance_ = nullptr;
};

CHApp* GetApp();

// What the entry point does: InitApplication, InitInstance, Run.
int RunApplication(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
