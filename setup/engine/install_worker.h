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

// What the worker's thread does with an error code: the failure report, then
// OperationFailedMessage and the progress bar back to 0. The window shows the
// message of the code between the report and the message (unless quiet).
void ReportInstallFailure(IEngineHost& host, int code);
void SignalInstallFailure(IEngineHost& host);

// The registered uninstaller of an earlier installation, or empty.
std::wstring RegisteredUninstaller();
