#pragma once
// The installer's application object: it owns the installer window from
// InitInstance to ExitInstance.

#include <memory>

#include "ui/core/app.h"

class CLHubframe;

class CHCorvaneApp : public CHApp {
 public:
  CHCorvaneApp();
  ~CHCorvaneApp() override;
  bool InitInstance() override;
  bool ExitInstance() override;
  CHWindow* GetMainWnd() override;

 private:
  bool comInitialized_ = false;
  std::unique_ptr<CLHubframe> window_;
};
