#pragma once
// The ZIP reader over a range of an open file (the installer itself), so
// that the archive is read in place and nothing is copied before it is
// unpacked, and the owner of the reader's handle.

#include <windows.h>

#include <unzip.h>

#include <cstdint>
#include <string>

#include "sys/base/unique_handle.h"

// The state of the I/O layer through which the ZIP reader reads the range:
// its position and windows of the file read ahead (one for the directory,
// one for the entries' data). The file handle must stay open, and the range
// in place, while a reader opened on it lives.
struct ZipRange {
  static constexpr uint32_t kWindowSize = 256 * 1024;
  static constexpr int kWindows = 2;
  struct Window {
    uint64_t start = 0;
    std::string bytes;
  };
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t position = 0;
  Window windows[kWindows];
  int lastUsed = 0;

  // Gives back the memory of the read-ahead windows (they are filled again
  // when the range is read again).
  void DropWindows();
};

// Closes the entry being read, then the reader.
void CloseZip(unzFile zip);
using UniqueZip = UniqueAny<unzFile, &CloseZip>;

// Opens a ZIP reader on `range` (the file, offset and size set); empty when
// the range does not open as an archive.
UniqueZip OpenZipRange(ZipRange& range);

// True for an archive that is only its end record (no entries), which the
// ZIP reader does not open when the record is at the first byte of the range.
bool IsEmptyZip(const ZipRange& range);

// Reads `count` bytes at `at` of `file`, positioned (the file pointer is not
// used); the count of bytes read.
DWORD ReadFileAt(HANDLE file, uint64_t at, char* buffer, DWORD count);
