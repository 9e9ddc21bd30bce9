#pragma once
// The steps after a successful extraction: shortcuts, the uninstaller copy,
// access rights on the shared data folder, the registration, the report and
// the package's commands. Only the uninstaller and the registration can fail
// the installation: without them it could be neither removed nor updated.

#include <cstdint>
#include <string>

#include "setup/engine/engine_host.h"
#include "setup/engine/install_job.h"
#include "setup/engine/product_places.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/recovery/registration_snapshot.h"
#include "setup/package/package_config.h"
#include "setup/package/uninstaller_config.h"

// 0 after posting OperationDoneMessage; 8 when unins000.exe or the
// registration cannot be written, with the taskbar pins undone: the caller
// takes the rest of the run back from its record (KeptFiles::RollBack). What
// the steps make is noted in `kept`'s record before it is made; an older
// unins000.exe goes into `kept`, which is discarded once both are written. `package` is the
// job's configuration, read once by the worker.
int RunPostInstallSteps(IEngineHost& host, const InstallJob& job, const PackageConfig& package,
                        const std::string& installerImage, uint32_t payloadOffset, const InstallManifest& manifest,
                        KeptFiles& kept, InstallOutcome& outcome);
