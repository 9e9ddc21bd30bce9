#pragma once
// Unpacks the product archive into the installation folder, ending or moving
// aside whatever holds a target file, recording every file and folder it
// creates, and undoing all of it when an entry fails.

#include <string>

#include "setup/uninstaller_config.h"

// Extracts every entry of the ZIP file at `zipPath` into `folder`. True on
// success. On failure (the archive does not open, an entry name is empty or
// leaves the folder, a folder or file cannot be created, a short write) the
// files and folders written so far are removed again and false is returned.
// An entry that cannot be opened for reading is skipped but still recorded.
bool ExtractArchive(const std::wstring& zipPath, const std::wstring& folder, InstallManifest& manifest);

// Deletes every recorded file, then removes the recorded folders that are
// empty, deepest first.
void RollBackExtraction(const InstallManifest& manifest);
