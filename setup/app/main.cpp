#include <windows.h>

#include <utility>

#include "setup/app/corvane_app.h"
#include "setup/app/prepared_run.h"
#include "setup/app/quiet_run.h"
#include "setup/app/relocation.h"
#include "sys/dll_search.h"

namespace {
CHCorvaneApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  RestrictDllSearchToSystem32();
  PreparedRun run = PrepareRun();
  if (run.quiet) {
    const int code = RunQuietly(run);
    HandOverToFirstInstance(run.options, static_cast<DWORD>(code), run.settings.mode == 0 && code == 0);
    return code;
  }
  theApp.SetPreparedRun(std::move(run));
  return RunApplication(instance, previous, commandLine, showCommand);
}
