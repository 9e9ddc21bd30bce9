#pragma once
// The product's links that an install makes (on the desktop, in Quick
// Launch with its taskbar pins, in the Start menu), and the undoing of the
// pins, which no record of a run can name.

#include <string>

#include "setup/engine/install_job.h"
#include "setup/package/package_config.h"

// Desktop links to the package's desktop entries whose target exists.
void CreateDesktopShortcuts(const InstallJob& job, const PackageConfig& package);
// Quick Launch links to the package's taskbar entries whose target exists,
// each pinned to the taskbar where the system has one.
void CreateQuickLaunchShortcutsAndPins(const InstallJob& job, const PackageConfig& package);
// Start-menu links to the desktop entries, with the name as their
// description, made whether or not the target is there.
void CreateStartMenuShortcuts(const InstallJob& job, const PackageConfig& package);
// Undoes the taskbar pins the steps above made (the links themselves are
// files the run's record names).
void UnpinTaskbarLinks(const PackageConfig& package);
// Unpins one Quick Launch link from the taskbar, where the system has one
// (Vista and later): for the install's undoing and the uninstall alike.
void UnpinFromTaskbar(const std::wstring& link);
