#pragma once
// Reading the payload of a package file on disk: the program's own file, an
// uninstaller copy, or an installer whose archive is needed.

#include <json/value.h>

#include <cstdint>
#include <string>

#include "setup/package_config.h"
#include "setup/payload_format.h"

// The package reader. True when the configuration parsed as a JSON object
// with "mode"; `settings` is filled from whatever parsed, even on failure, so
// that a configuration without "mode" but with "quiet": true is known to be
// quiet.
bool ReadPackage(const std::wstring& path, PackageSettings& settings, Json::Value& config);

// The configuration text of a package or uninstaller file, exactly N bytes;
// false when the file cannot be read or P or N are out of range.
bool ReadPackageConfigText(const std::wstring& path, std::string& text);

// P of a file on disk, 0 when the file or its slot cannot be read.
uint32_t ReadPayloadOffsetFromFile(const std::wstring& path);

// The archive locator: reads the whole file into `image` and finds the
// archive in it. Returns 0 or the installation error code 1, 2, 3 or 5.
int LoadInstallerArchive(const std::wstring& path, std::string& image, payload::ArchiveLocation& location);

// Writes P into the slot of a written file once more (opened without sharing).
bool RewritePayloadOffsetSlot(const std::wstring& path, uint32_t payloadOffset);

// Reads a whole file in chunks of 40,960 bytes; false when it cannot be opened
// or read, or is 4 GiB or larger.
bool ReadPackageFile(const std::wstring& path, std::string& bytes);
