#pragma once
// What the tests read of packages and uninstallers on disk beside what the
// programs read: the archive bytes of a located installer and the payload
// offset of a written file.

#include <cstdint>
#include <string>

#include "setup/package/package_reader.h"

// The M archive bytes of a located installer.
bool ReadArchiveBytes(const InstallerArchive& installer, std::string& bytes);

// P of a file on disk, 0 when the file or its slot cannot be read.
uint32_t ReadPayloadOffsetFromFile(const std::wstring& path);
