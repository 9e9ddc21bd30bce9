#include "setup/corvane_app.h"

#include <objbase.h>

#include "setup/install_errors.h"
#include "setup/package_reader.h"
#include "sys/known_folders.h"

bool CHCorvaneApp::InitInstance() {
  comInitialized_ = SUCCEEDED(CoInitialize(nullptr));

  // The program's own payload decides everything that follows; without it
  // there is nothing to do.
  if (!ReadPackage(GetModulePath(), settings_, config_)) {
    if (!settings_.quiet) MessageBoxW(nullptr, kPackageCheckFailedMessage, nullptr, MB_ICONERROR);
    ExitProcess(0);
  }
  // The installer window does not exist yet: a readable package ends here.
  ExitInstance();
  return false;
}

bool CHCorvaneApp::ExitInstance() {
  if (comInitialized_) CoUninitialize();
  comInitialized_ = false;
  return true;
}

CHWindow* CHCorvaneApp::GetMainWnd() { return nullptr; }
