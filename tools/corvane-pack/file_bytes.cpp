/*
 * Moves whole files between disk and a byte string, reading in 64 KiB pieces until the end and
 * writing in a single call.
 */
#include "tools/corvane-pack/file_bytes.h"

#include <windows.h>

#include "sys/unique_handle.h"

bool ReadWholeFileBytes(const std::wstring& path, std::string& bytes) {
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  bytes.clear();
  char buffer[65536];
  DWORD done = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &done, nullptr)) {
    // A successful read of zero bytes marks the end of the file; leaving the loop instead means a
    // read failed, and `bytes` may then hold part of the file.
    if (done == 0) return true;
    bytes.append(buffer, done);
  }
  return false;
}

bool WriteWholeFileBytes(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS empties an existing file first, so a failed write does not keep the old content.
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

