#pragma once
// Named moments of an install or update, at which the crash tests end the
// run as a kill would (tools/engine-demo --end-at): so that each moment of
// the real engine's order is tried, not a replay of it. Nothing passes them
// anything in the programs users run; the hook is only ever set by a test
// program of this process.

enum class RunPoint {
  kRecordBegun,       // the run's record is written; nothing is changed yet
  kEarlierTakenAway,  // the earlier installation is taken aside
  kUnpacked,          // the new files are written
  kRegistered,        // the registration is written, the run not yet noted as done
  kCommitted,         // noted as done; the kept copies not yet deleted
  kTakingBack,        // a failed run is taken back: what it made is gone
  kPutBackOne,        // one more kept file is back where it was
};

using RunPointHook = void (*)(RunPoint point);
// The function called at each point (null: none, as in every shipped run).
void SetRunPointHook(RunPointHook hook);
void PassRunPoint(RunPoint point);
