#include "tests/setup/package/package_files.h"

#include <windows.h>

#include <string_view>

#include "setup/package/payload_format.h"
#include "tests/common/test_support.h"

bool ReadArchiveBytes(const InstallerArchive& installer, std::string& bytes) {
  bytes.assign(installer.layout.archiveSize, '\0');
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(installer.layout.ArchiveOffset());
  DWORD done = 0;
  return SetFilePointerEx(installer.file.get(), at, nullptr, FILE_BEGIN) &&
         (bytes.empty() ||
          (ReadFile(installer.file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
           done == bytes.size()));
}

uint32_t ReadPayloadOffsetFromFile(const std::wstring& path) {
  std::string bytes;
  if (!testing_support::ReadFileBytes(path, bytes)) return 0;
  const auto slot = payload::SlotOffset(std::string_view(bytes).substr(0, payload::kDosHeaderSize), bytes.size());
  if (!slot || *slot + 4 > bytes.size()) return 0;
  return payload::ReadLe32(bytes.data() + *slot);
}
