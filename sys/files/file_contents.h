#pragma once
// Whole-file reading and writing with byte strings.

#include <string>

// Replaces `bytes` with the content of the file. On a failing read the bytes
// read so far stay in `bytes` and the result is false.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);
// Creates or truncates the file and writes all of `bytes`. False when the file
// cannot be created or not every byte reaches it.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
// The system's error code of writes through the C runtime to the file at
// `path`: clear it before them, read it after one failed. A disk that takes
// only part of a write (Wine, like Unix, takes what fits) sets no system
// error: with the runtime's ENOSPC, or no room left on the file's volume,
// that is ERROR_DISK_FULL; another failure without a system error reads as
// ERROR_WRITE_FAULT.
void ClearWriteError();
unsigned long LastWriteError(const std::wstring& path);

// As WriteWholeFile with `count` bytes of `bytes` from `offset`, the count
// clipped to what is there.
bool WriteFileRange(const std::wstring& path, const std::string& bytes, size_t offset, size_t count);
