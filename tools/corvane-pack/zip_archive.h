#pragma once
// ZIP archives for the packer, made and read in memory: listing an archive,
// and zipping a folder reproducibly.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct ZipEntry {
  std::string name;  // as stored (UTF-8 where the archive says so)
  uint64_t size = 0;
  uint64_t compressedSize = 0;
  uint32_t crc = 0;
  bool directory = false;
};

// False when the bytes are not a ZIP archive that opens.
bool ListZip(const std::string& bytes, std::vector<ZipEntry>& entries);

// The content of the file entry `name` (letter case ignored, as Windows
// ignores it in the file it becomes). False when there is no such entry, it
// does not unpack, or it would be larger than `maxSize` bytes.
bool ReadZipEntry(const std::string& bytes, const std::string& name, uint64_t maxSize, std::string& content);

// The time stamp every entry of a zipped folder gets: SOURCE_DATE_EPOCH (UTC)
// when the environment sets it to a number, else 1980-01-01 00:00:00, the
// earliest time a ZIP entry can hold. Empty for a SOURCE_DATE_EPOCH that is
// not a number.
std::optional<std::tm> ArchiveTimestamp(const char* sourceDateEpoch);

// Zips every file and folder below `folder`: entry names relative to it, with
// "/" separators and UTF-8 names, in byte order of the names, every entry
// with `stamp`. The same folder content gives the same bytes, whatever the
// files' own times or the order the system lists them in. False with a
// message on failure.
bool ZipFolder(const std::wstring& folder, const std::tm& stamp, std::string& bytes, std::wstring& error);
