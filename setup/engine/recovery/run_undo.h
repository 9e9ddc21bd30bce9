#pragma once
// The one way back for an install or update that failed or was ended
// half-way: what the run made goes, what it took aside comes back, the
// registration is as it was before. The failed run itself and the next
// start after a killed one walk the same record with this same code, and
// the record notes how far the taking back got before the kept files start
// to go back: a run ended while it was being taken back is taken back again
// from where it was, and never deletes what was already put back.

#include <functional>
#include <string>
#include <vector>

#include "setup/engine/recovery/run_record.h"
#include "setup/engine/run_log.h"

// Writes the record as it now is; true once it is on disk (or when no copy
// of it is kept on disk, so that nothing can replay an older one).
using NoteRunRecord = std::function<bool(const RunRecord& record)>;

// What a taking back puts back: everything, or only the files, for a run
// that has noted no registration (an extraction on its own).
enum class TakenBack { kFilesAndRegistration, kFilesOnly };

// Takes back the run that `record` describes, whose kept files lie in the
// numbered folders of `hiddenFolder` (empty when none could be kept). Paths
// outside the installation folder and the shortcut folders are never
// deleted, nor anything through a link. True when everything is back; false
// when something stays kept (a file that could not be moved back, or the
// stage that could not be noted before the first one went back): the
// record and its folder must then stay for the next start.
bool TakeBackRun(const std::wstring& hiddenFolder, RunRecord& record, const NoteRunRecord& note, TakenBack what,
                 IRunLog& log = NoRunLog());

// Puts back the files kept in the numbered folders of `hiddenFolder`, the
// latest number first, each into the folder its number stands for in
// `areas`. True when none is left.
bool PutBackKeptFiles(const std::wstring& hiddenFolder, const std::vector<std::wstring>& areas, IRunLog& log);
