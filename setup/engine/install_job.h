#pragma once
// What an installation is asked to do, and what it leaves for the finish
// page: shared by the worker and its post-install steps.

#include <json/value.h>

#include <string>
#include <vector>

// What the window hands to the worker.
struct InstallJob {
  std::wstring installerPath;   // the installer file (the running program's own file)
  void* installerFile = nullptr;  // that file as held open since the start (a HANDLE); null: opened by its path
  std::wstring installFolder;   // chosen on the pages, already created
  Json::Value config;           // the package configuration (the channel is the host's report field)
  std::wstring theme = L"default";
  // Folders above the installation folder that were made for this install
  // (PrepareInstallFolder), deepest first: the uninstaller takes them away
  // again once they are empty.
  std::vector<std::wstring> foldersMadeAbove;
};

// What the worker leaves for the finish page.
struct InstallOutcome {
  std::wstring launchPath;      // installation folder, "\", and "lastrun"
  Json::Value instrun;          // a copy of "instrun" (null when absent)
};
