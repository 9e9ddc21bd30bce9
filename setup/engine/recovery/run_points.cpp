/*
 * Calls one process-wide hook at each point passed, or does nothing while it is null.
 */
#include "setup/engine/recovery/run_points.h"

#include <atomic>

namespace {
std::atomic<RunPointHook> theHook{nullptr};
}  // namespace

void SetRunPointHook(RunPointHook hook) { theHook.store(hook); }

void PassRunPoint(RunPoint point) {
  // Loaded once, so that a hook cleared between test and call is not called as null.
  if (const RunPointHook hook = theHook.load()) hook(point);
}
