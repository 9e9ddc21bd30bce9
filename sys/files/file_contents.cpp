#include "sys/files/file_contents.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>

#include <shlwapi.h>

#include "sys/base/unique_handle.h"

namespace {

constexpr DWORD kReadBlockSize = 40960;

bool WriteBytes(const std::wstring& path, const char* data, size_t count) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  bool written = count == 0 || std::fwrite(data, 1, count, file) == count;
  // Buffered bytes can fail only when they are flushed.
  bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  bool closed = std::fclose(file) == 0;
  return written && flushed && closed;
}

}  // namespace

void ClearWriteError() {
  SetLastError(ERROR_SUCCESS);
  errno = 0;
}

unsigned long LastWriteError(const std::wstring& path) {
  const DWORD error = GetLastError();
  if (error != ERROR_SUCCESS) return error;
  if (errno == ENOSPC) return ERROR_DISK_FULL;
  std::wstring folder = path;
  PathRemoveFileSpecW(&folder[0]);
  ULARGE_INTEGER free = {};
  if (GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr) && free.QuadPart == 0) return ERROR_DISK_FULL;
  return ERROR_WRITE_FAULT;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size = {};
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) < bytes.max_size()) {
    bytes.reserve(static_cast<size_t>(size.QuadPart));
  }
  char block[kReadBlockSize];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), block, kReadBlockSize, &read, nullptr)) return false;
    if (read == 0) return true;
    bytes.append(block, read);
  }
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  return WriteBytes(path, bytes.data(), bytes.size());
}

bool WriteFileRange(const std::wstring& path, const std::string& bytes, size_t offset, size_t count) {
  if (offset > bytes.size()) offset = bytes.size();
  if (count > bytes.size() - offset) count = bytes.size() - offset;
  return WriteBytes(path, bytes.data() + offset, count);
}
