#pragma once
// The renames and deletions that wait for the next start of Windows
// (MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT).

#include <string>
#include <vector>

struct PendingRename {
  std::wstring from;  // as the system records it: "\??\C:\..."
  std::wstring to;    // empty for a deletion
};

// The pairs of a PendingFileRenameOperations value (a multi-string of
// `count` characters, sources and targets alternating, empty targets
// included). Pure code.
std::vector<PendingRename> ParsePendingRenames(const wchar_t* text, size_t count);
// The value that records `renames`, ending with its final terminator.
std::wstring FormatPendingRenames(const std::vector<PendingRename>& renames);

// Drops the waiting deletions of `folder` and of everything inside it, and
// keeps every other entry: an install into the folder must not lose its new
// files to a removal that an earlier uninstall scheduled. True when nothing
// of the kind is left waiting (also when nothing was).
bool ForgetPendingRemovalsInside(const std::wstring& folder);
