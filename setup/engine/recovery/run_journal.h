#pragma once
// The record of a run (run_record.h) on disk, in the hidden folder that
// holds the run's kept copies. It is replaced whole: a new file is written
// and flushed, then renamed over the old one with the rename written
// through, so that a run ended at any moment leaves either the record as it
// was or the new one, never a part of one.

#include <windows.h>

#include <cstdint>
#include <string>

#include "setup/engine/recovery/run_record.h"

// The record's file in a hidden folder.
std::wstring RunRecordPath(const std::wstring& hiddenFolder);
// False when the record could not be written whole; the earlier record (or
// none) is then what a later start finds.
bool SaveRunRecord(const std::wstring& hiddenFolder, const RunRecord& record);
// False when there is no record or it does not read as one.
bool LoadRunRecord(const std::wstring& hiddenFolder, RunRecord& record);
// The same through the open hidden folder: the record is opened relative to
// it (never through a link) and read only up to kLongestRunRecord bytes.
bool LoadRunRecord(HANDLE hiddenFolder, RunRecord& record);

// A record longer than this is no record of ours (one of a product of tens
// of thousands of files, each noted, is a few megabytes).
constexpr uint64_t kLongestRunRecord = 32u << 20;
// Deletes the record (and a new one that was not yet renamed).
void DeleteRunRecord(const std::wstring& hiddenFolder);
