/*
 * Program entry point: the DLL search call comes before RunApplication, while `theApp`, a global,
 * is constructed earlier still.
 */
#include <windows.h>

#include "setup/app/corvane_app.h"
#include "sys/dll_search.h"

namespace {
CHCorvaneApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  RestrictDllSearchToSystem32();
  return RunApplication(instance, previous, commandLine, showCommand);
}
