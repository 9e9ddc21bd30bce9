#pragma once
// The installer's application object: it owns the installer window from
// InitInstance to ExitInstance.

#include <memory>
#include <optional>

#include "setup/app/prepared_run.h"
#include "sys/system/com_apartment.h"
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
  std::optional<ComApartment> apartment_;  // the window thread's, from InitInstance to ExitInstance
  std::unique_ptr<CLHubframe> window_;
};
