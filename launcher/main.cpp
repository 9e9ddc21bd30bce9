// Entry point of ZanticGC.exe.
#include <windows.h>

#include "launcher/zantic_app.h"

// The one application object; its construction registers it with GetApp.
CHZanticGameCenterApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  CHApp* app = GetApp();
  if (!app) return 0;
  if (!app->InitApplication(instance, previous, commandLine, showCommand)) return 0;
  if (!app->InitInstance()) return 0;
  return app->Run();
}
