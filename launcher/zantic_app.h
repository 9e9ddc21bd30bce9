#pragma once
// CHZanticGameCenterApp: the launcher's application object. It prepares the
// product's libraries, keeps the program to a single instance and hands over
// to the game-center module, whose window then lives until the quit message.

#include <windows.h>

#include <optional>

#include "product/vistrel/ch_app.h"
#include "sys/system/com_apartment.h"

class IHubframe;

class CHZanticGameCenterApp : public CHApp {
 public:
  CHZanticGameCenterApp() = default;
  ~CHZanticGameCenterApp() override = default;

  BOOL InitInstance() override;
  int ExitInstance() override;
  HWND GetMainWnd() override { return nullptr; }
  int Run() override;

 private:
  // The first instance's half of InitInstance: the browser runtime and the
  // game-center module. FALSE when the module cannot be started.
  BOOL StartGameCenter();

  HANDLE instanceMutex_ = nullptr;
  IHubframe* gameCenter_ = nullptr;
  ULONG_PTR gdiplusToken_ = 0;
  std::optional<ComApartment> apartment_;  // from InitInstance to ExitInstance, when it was entered
  int cefStarted_ = 0;
};
