// The whole-file helpers on the build machine (paths are UTF-16 code units,
// turned into UTF-8 for the system).
#include <cstdio>
#include <memory>

#include "sys/files/file_contents.h"
#include "sys/text/utf8_text.h"

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File Open(const std::wstring& path, const char* mode) { return File(std::fopen(Utf16ToUtf8(path).c_str(), mode), &std::fclose); }
}  // namespace

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  File file = Open(path, "rb");
  if (!file) return false;
  char block[40960];
  size_t count;
  while ((count = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, count);
  return !std::ferror(file.get());
}

bool WriteFileRange(const std::wstring& path, const std::string& bytes, size_t offset, size_t count) {
  if (offset > bytes.size()) offset = bytes.size();
  if (count > bytes.size() - offset) count = bytes.size() - offset;
  std::FILE* file = std::fopen(Utf16ToUtf8(path).c_str(), "wb");
  if (!file) return false;
  const bool written = count == 0 || std::fwrite(bytes.data() + offset, 1, count, file) == count;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  return written && flushed && closed;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  return WriteFileRange(path, bytes, 0, bytes.size());
}
