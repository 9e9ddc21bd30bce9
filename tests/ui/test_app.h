#pragma once
// The application object of the toolkit tests: registers the window class
// once for the whole test program.

#include "ui/core/app.h"

class TestApp : public CHApp {
 public:
  bool InitInstance() override { return true; }
  bool ExitInstance() override {
    ++exitCalls;
    return true;
  }
  CHWindow* GetMainWnd() override { return nullptr; }
  int exitCalls = 0;
};

// The process's one application object, with the class registered.
TestApp& TheTestApp();
