#include <windows.h>

#include "setup/app/corvane_app.h"

namespace {
CHCorvaneApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  return RunApplication(instance, previous, commandLine, showCommand);
}
