#pragma once
// The installer's application object: it owns the installer window from
// InitInstance to ExitInstance.

#include <memory>

#include "setup/app/prepared_run.h"
#include "ui/core/app.h"

class CLHubframe;

class CHCorvaneApp : public CHApp {
 public:
  CHCorvaneApp();
  ~CHCorvaneApp() override;
  bool InitInstance() override;
  bool ExitInstance() override;
  CHWindow* GetMainWnd() override;

  // What the start-up found, for the window; set before InitInstance.
  void SetPreparedRun(PreparedRun run) { run_ = std::move(run); }

 private:
  PreparedRun run_;
  bool comInitialized_ = false;
  std::unique_ptr<CLHubframe> window_;
};
