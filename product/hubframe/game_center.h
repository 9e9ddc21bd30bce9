#pragma once
// The game-center object: the product's main window, a top-level "CHWindow"
// titled with the edition's display name that shows the name and the version.
// Closing the window ends the program (it posts the quit message to the
// thread that created it); the object's destruction destroys the window.

#include <windows.h>

#include <string>

#include "product/hubframe/hubframe.h"

class CGameCenter : public IHubframe {
 public:
  ~CGameCenter() override;

  // Null when the window cannot be created.
  static CGameCenter* Create(int platform, int build, const std::wstring& fileVersion);

  HWND window() const { return window_; }

 private:
  CGameCenter(const std::wstring& title, const std::wstring& versionText);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  std::wstring title_;
  std::wstring versionText_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  WNDPROC previousProc_ = nullptr;
};
