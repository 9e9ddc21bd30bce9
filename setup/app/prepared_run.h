#pragma once
// The installer's steps before any window: the elevated relaunch, the
// package check, the uninstaller's move to the temporary folder and the
// command line. A quiet run goes on without a window; an interactive one
// hands what was found here to the window.

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "setup/app/command_line.h"
#include "setup/package/package_config.h"
#include "sys/base/unique_handle.h"

struct PreparedRun {
  std::wstring ownPath;      // the running program's file
  // An installer's own file, held open from the start to the end of the run
  // (OpenPackageHeld); empty for an uninstaller.
  std::shared_ptr<UniqueFile> package;
  PackageSettings settings;  // "mode", "channel", "theme", "quiet"
  Json::Value config;        // the whole package configuration
  CommandLineOptions options;
  bool quiet = false;        // "/q" on the command line or "quiet" in the package
};

// Runs the steps in that order on the program's command line split into
// `elements` (the program path first) and parsed once into `options`: the
// package read once, the help box ("/?", "/help"), the elevated relaunch,
// the package's check, the uninstaller's move and the settling of ended
// runs. Ends the process where a step says so: after the help box; after a
// relaunch (elevated, or the uninstaller from its temporary copy), with the
// started instance's exit code when the run is quiet; and after a package
// that fails its check, with its message unless the package asks for quiet.
PreparedRun PrepareRun(const std::vector<std::wstring>& elements, const CommandLineOptions& options);
