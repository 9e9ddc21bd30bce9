#pragma once
// The install worker: removes an earlier installation, unpacks the archive
// that the installer carries, and finishes with the post-install steps.

#include <string>

#include "setup/engine/engine_host.h"
#include "setup/engine/install_job.h"

// Runs the whole installation on the calling thread. Returns 0 after posting
// OperationDoneMessage, or an installation error code (1, 2, 3, 5, 8). The
// new package is checked whole before an earlier installation is removed,
// and a failure after that puts the earlier installation's files, shortcuts
// and registration back.
int RunInstallWorker(IEngineHost& host, const InstallJob& job, InstallOutcome& outcome);

// The install as the window's worker thread and the quiet run start it: the
// worker, and on failure the failure report, the host told the code
// (IEngineHost::TellInstallFailure: the window shows its message), then
// OperationFailedMessage and the progress bar back to 0. The worker's result.
int RunInstall(IEngineHost& host, const InstallJob& job, InstallOutcome& outcome);

// The registered uninstaller of an earlier installation, or empty.
std::wstring RegisteredUninstaller();
