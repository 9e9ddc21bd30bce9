#include "setup/app/corvane_app.h"

#include "setup/app/run_log_switch.h"
#include "setup/window/installer_window.h"

// Defined here, where CLHubframe is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete the window.
CHCorvaneApp::CHCorvaneApp() = default;
CHCorvaneApp::~CHCorvaneApp() = default;

bool CHCorvaneApp::InitInstance() {
  apartment_.emplace();
  window_ = std::make_unique<CLHubframe>(run_.ownPath, run_.config, run_.settings, run_.options.update,
                                         run_.options.folderArgument, run_.options.relocatedFrom, TheRunLog());
  if (run_.package) window_->SetPackageFile(run_.package->get());
  // Creating the window runs its whole creation step.
  const bool created = window_->Create(nullptr, L"Corvane", CHWindow::kClassName,
                                       WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX,
                                       WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, CW_USEDEFAULT, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr);
  if (!created || !window_->GetHwnd()) {
    window_.reset();
    return false;
  }
  ShowWindow(window_->GetHwnd(), GetShowCommand());
  UpdateWindow(window_->GetHwnd());
  return true;
}

bool CHCorvaneApp::ExitInstance() {
  window_.reset();
  apartment_.reset();
  return true;
}

CHWindow* CHCorvaneApp::GetMainWnd() { return window_.get(); }
