#pragma once
// ZIP archives for the packer: listing an archive held in memory, and
// zipping a folder.

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
  std::string name;  // as stored (UTF-8 where the archive says so)
  uint64_t size = 0;
  uint64_t compressedSize = 0;
  bool directory = false;
};

// False when the bytes are not a ZIP archive that opens.
bool ListZip(const std::string& bytes, std::vector<ZipEntry>& entries);

// Zips every file and folder below `folder` (entry names relative to it, with
// "/" separators and UTF-8 names). False with a message on failure.
bool ZipFolder(const std::wstring& folder, std::string& bytes, std::wstring& error);
