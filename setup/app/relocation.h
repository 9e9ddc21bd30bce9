#pragma once
// The uninstaller's move to a temporary copy of itself. Windows keeps the
// file of a running program, so the uninstaller runs from a copy to remove
// its own file and folder; the copy runs elevated and is started from the
// user's temporary folder, which the user's other programs may write, so
// it is made where only administrators can change it.

#include <windows.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "setup/app/command_line.h"

class KeptFiles;

// For the installed uninstaller `uninstaller`: copies it into a new folder
// of the temporary folder (a name nobody can guess, refused if it exists,
// Administrators and SYSTEM only), holds the folder and the copy so that
// nobody renames them, and starts the copy with `arguments` and the
// relocation arguments. The copy inherits the holds, and the system deletes
// the copy and its folder once the copy has ended. Returns the code that
// this first instance ends with: 0 once an interactive copy has started;
// with `wait` (a quiet run) the copy's result, which the copy hands over by
// ending this instance with it; otherwise the system's error code of the
// step that failed (nothing is started unless the copy is complete).
DWORD RunFromTemporaryCopy(const std::wstring& uninstaller, const std::vector<std::wstring>& arguments, bool wait);

// For the temporary copy once a quiet run is over, `config` being its own
// configuration: after an uninstall that succeeded, moves the installed
// uninstaller's file, which the waiting first instance runs from, out of
// the installation folder (renamed into the temporary folder, or beside
// the outermost folder that the uninstall may remove when that is on
// another volume), discards `removalRecord` and removes the folders that
// are left empty (RemoveEmptyInstallationFolders); writes the exit code
// into the log and closes it; then ends the first instance with `code`, so
// that whoever started the uninstaller gets the result once all of that is
// done; then deletes the moved file. Where the file cannot be moved, the
// folders go, and the log is written, after the first instance has ended,
// and a file that another program still holds is left for the next start
// of Windows. For a run that is not such a copy, only discards the record.
void HandOverToFirstInstance(const CommandLineOptions& options, const Json::Value& config, DWORD code,
                             bool uninstalled, KeptFiles& removalRecord);
