#pragma once
// The product's registration: the uninstall entry (HKLM) and the product's
// key (HKCU) with all their values, written by an install and removed by an
// uninstall (the keys' names: registration_snapshot.h).

#include <windows.h>

#include <string>

#include "setup/engine/install_job.h"
#include "setup/engine/run_log.h"
#include "setup/package/uninstaller_config.h"

// What deployment tools read from the uninstall entry besides the values
// the product has always written.
struct EntryFacts {
  std::wstring displayVersion;  // empty when the launcher has no version resource
  DWORD estimatedKiB = 0;
  std::wstring installDate;     // yyyymmdd, local time
};

// The facts of the installation `job` made: the launcher's version, the
// size of the files the manifest lists and of the uninstaller, today.
EntryFacts InstalledEntryFacts(const InstallJob& job, const InstallManifest& manifest);

// Both keys with all their values: ERROR_SUCCESS, or the error of the first
// key or value that could not be written.
LONG WriteRegistration(const InstallJob& job, long channel, const EntryFacts& facts);

// The log's words for a registration written with `facts`.
std::wstring RegistrationText(const EntryFacts& facts);

// Deletes the uninstall entry and, with `productKey`, the product's key,
// flushes the registry and tells `log`.
void RemoveRegistrationKeys(bool productKey, IRunLog& log);

// Deletes the key at `path` below `root`, through its parent.
LONG DeleteRegistrationKey(HKEY root, const wchar_t* path);

// A string value of at most 99 characters; empty when the key or the value
// cannot be read.
std::wstring ReadShortString(HKEY root, const wchar_t* path, const wchar_t* name);
