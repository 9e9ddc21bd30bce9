#pragma once
// The hidden folder a run keeps beside the folder it changes
// ("~<name>-<32 random hex digits>.kept" in its parent, for Administrators
// and SYSTEM only), with the owner file the run holds open while it goes, so
// that a later start can tell the folders of runs that were ended from those
// of runs still going; and the finding and claiming of ended runs' folders.

#include <windows.h>

#include <string>
#include <vector>

#include "setup/engine/run_log.h"
#include "sys/base/unique_handle.h"

// A hidden folder this run made, with its owner file held.
struct HiddenFolder {
  std::wstring path;   // empty when none could be made
  UniqueFile owner;
};

// Makes a hidden folder beside `nearFolder`, owned by Administrators (or,
// where the owner cannot be set so, with their list alone), and its owner
// file; `path` stays empty when it cannot be made.
HiddenFolder MakeHiddenFolder(const std::wstring& nearFolder);

// The owner file of a hidden folder.
std::wstring OwnerFilePath(const std::wstring& hiddenFolder);

// "folder\name", with one backslash between them.
std::wstring JoinedPath(const std::wstring& folder, const std::wstring& name);

// A hidden folder of an ended run, claimed: its owner file is this run's
// now, so no other start settles it at the same time.
struct EndedRunFolder {
  std::wstring path;
  UniqueFile folder;  // held without delete sharing: it stays the folder that was checked
  UniqueFile owner;
};

// True when `entry`, a name in the folder holding `nearName`, is named as a
// hidden folder of a run beside `nearName`.
bool IsNamedAsHiddenFolder(const std::wstring& entry, const std::wstring& nearName);

// The hidden folders beside `nearFolder` that ended runs left: plain
// folders (never a link) that only administrators can have made and can
// change (IsAdministratorsOnlyFolder), whose owner file no live run holds.
// Others are told to `log` and left alone.
std::vector<EndedRunFolder> ClaimFoldersOfEndedRuns(const std::wstring& nearFolder, IRunLog& log = NoRunLog());

// Removes the hidden folders without a record that ended runs left beside
// `nearFolder` (a record is settled by SettleInterruptedRuns instead).
void RemoveFoldersOfKilledRuns(const std::wstring& nearFolder);
