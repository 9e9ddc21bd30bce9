/*
 * Hooks into CHApp's start, exit and main window, and owns the package settings that other code
 * reads.
 */
#pragma once
// The installer's application object.

#include <json/value.h>

#include <string>

#include "setup/package_config.h"
#include "ui/core/app.h"

class CHCorvaneApp : public CHApp {
 public:
  bool InitInstance() override;
  bool ExitInstance() override;
  CHWindow* GetMainWnd() override;

  // Returned by reference, so it is valid only while this object lives.
  const PackageSettings& Settings() const { return settings_; }

 private:
  bool comInitialized_ = false;
  PackageSettings settings_;
  Json::Value config_;
};
