/*
 * Forwards progress to the host, holding its progress lock while the position changes.
 */
#include "setup/engine/engine_host.h"

void SetProgressMilestone(IEngineHost& host, int position, int target) {
  // The lock is released again before the target is set.
  SetProgressPosition(host, position);
  host.SetProgressTarget(target);
}

void SetProgressPosition(IEngineHost& host, int position) {
  CHLockGuard guard(host.ProgressLock());
  host.SetProgressPosition(position);
}
