#pragma once
// Removal of an installation as its uninstaller configuration records it.

#include <json/value.h>

#include <string>
#include <vector>

#include "setup/engine/engine_host.h"
#include "setup/engine/recovery/kept_stash.h"

// Runs the uninstall sequence. With an empty path the configuration is that
// of the running program (a real uninstall, which ends with the reports and
// OperationDoneMessage); otherwise that of the uninstaller file named (the
// removal before an update). The host's mode decides whether the clean-up
// commands run, the product's user key goes and the progress bar moves.
// False, with nothing removed, when the configuration cannot be read, names
// no installation folder, or (with a path) names another folder than the one
// that holds the uninstaller file. With `keep` the files, folders and
// shortcuts are not deleted but taken away into it, so that an update that
// fails can put them back.
bool RunUninstall(IEngineHost& host, const std::wstring& uninstallerPath, KeptFiles* keep = nullptr);

// A user's uninstall run by the temporary copy of `installedUninstaller`:
// as RunUninstall with an empty path (the copy's own configuration), but
// nothing is removed unless that configuration records the folder that
// holds `installedUninstaller` — a configuration swapped in on the way
// cannot point the removal anywhere else.
// With `removalRecord` the record of the uninstall (see CompleteRemoval) is
// left to the caller to discard once its own last step is done.
bool RunUninstallFromCopy(IEngineHost& host, const std::wstring& installedUninstaller,
                          KeptFiles* removalRecord = nullptr);
