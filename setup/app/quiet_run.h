#pragma once
// A quiet run ("/q", or a package that asks for it): the install or the
// uninstall with the pages' default choices and no window at all, so that
// nothing is loaded or drawn that nobody sees.

#include "setup/app/prepared_run.h"
#include "setup/engine/recovery/kept_stash.h"

// The process exit code: for an install 0 or the installation error code
// (ERROR_BAD_PATHNAME for a folder without a usable root), for an uninstall
// 0, or 1 when the removal failed. A quiet uninstall leaves the record of
// its removal in `removalRecord`, for the caller to discard once the
// installed uninstaller's file is gone too.
int RunQuietly(const PreparedRun& run, KeptFiles& removalRecord);
