#pragma once
// Reading the payload of a package file on disk: the program's own file, an
// uninstaller copy, or an installer whose archive is needed.

#include <json/value.h>

#include <cstdint>
#include <string>

#include "setup/package/install_errors.h"
#include "setup/package/package_config.h"
#include "setup/package/payload_format.h"
#include "sys/base/unique_handle.h"

// The package reader. True when the configuration parsed as a JSON object
// with "mode"; `settings` is filled from whatever parsed, even on failure, so
// that a configuration without "mode" but with "quiet": true is known to be
// quiet.
bool ReadPackage(const std::wstring& path, PackageSettings& settings, Json::Value& config);

// The installer's own file, opened when it starts and held until it ends,
// shared for reading only: nobody can write, replace, rename or delete it
// while the window waits, so that the configuration shown and the archive
// installed come from the one file the user started. Empty when it cannot be
// opened so (GetLastError tells why).
UniqueFile OpenPackageHeld(const std::wstring& path);

// True when the file is the program that runs in this process (its headers
// are those the system loaded), not another file put in its place, and
// carries no Authenticode signature or one whose signed digest is the
// digest of the file as it is now: a signed package changed after signing
// is refused (authenticode.h).
bool IsIntactRunningProgram(HANDLE file);

// ReadPackage on an open package file.
bool ReadPackage(HANDLE file, PackageSettings& settings, Json::Value& config);

// The configuration text of a package or uninstaller file, exactly N bytes;
// false when the file cannot be read or P or N are out of range.
bool ReadPackageConfigText(const std::wstring& path, std::string& text);

// An installer whose archive is read in place. The file stays open for as
// long as the object lives, shared for reading only: nobody can change,
// replace or rename it between the checks and the end of the extraction.
struct InstallerArchive {
  UniqueFile file;
  payload::PayloadLayout layout;
  std::string stub;    // the first P bytes: the program, for the uninstaller copy
  std::string config;  // the N bytes of configuration text
};

// The archive locator on a file on disk: opens it, checks P against the
// file size before reading anything else, reads the stub, the configuration
// text and the two length fields (never the archive). Returns kInstallOk or
// the installation error: kBadPackage, kPackageReadFailed, kBadConfig or
// kBadArchive.
InstallError LoadInstallerArchive(const std::wstring& path, InstallerArchive& installer);
// The same on a package file held open (OpenPackageHeld): read through a new
// handle of that very file, never by its name again.
InstallError LoadInstallerArchive(HANDLE heldPackage, InstallerArchive& installer);

// Writes P into the slot of a written file once more (opened without sharing).
bool RewritePayloadOffsetSlot(const std::wstring& path, uint32_t payloadOffset);
