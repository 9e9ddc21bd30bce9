#include "setup/engine/extraction/entry_check.h"

#include <windows.h>

#include "setup/package/install_paths.h"
#include "sys/text/conversion.h"
#include "sys/text/number_text.h"
#include "sys/text/text_trim.h"

namespace {

constexpr DWORD kNameBufferSize = 1024;
constexpr unsigned long kEncryptedFlag = 1u << 0;
constexpr unsigned long kUtf8NamesFlag = 1u << 11;
constexpr unsigned long kStored = 0;
constexpr unsigned long kDeflated = 8;

std::wstring EntryName(const char* name, unsigned long flags) {
  const UINT codePage = (flags & kUtf8NamesFlag) ? CP_UTF8 : CP_ACP;
  ConversionPool pool;
  return TrimWhiteSpace(ToWide(name, pool, codePage));
}

}  // namespace

bool IsFolderEntry(const CheckedEntry& entry) { return !entry.name.empty() && entry.name.back() == L'\\'; }

CheckedEntry CheckEntry(unzFile zip) {
  CheckedEntry entry;
  unz_file_info64 info;
  char rawName[kNameBufferSize] = {};
  if (unzGetCurrentFileInfo64(zip, &info, rawName, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK) {
    entry.refusal = L"its directory record cannot be read";
    return entry;
  }
  if (info.size_filename >= kNameBufferSize) {
    constexpr size_t kShown = 64;
    entry.name = EntryName(std::string(rawName, kShown).c_str(), info.flag) + L"...";
    entry.refusal = L"its name is longer than 1,023 bytes";
    return entry;
  }
  const std::wstring stored = EntryName(rawName, info.flag);
  entry.name = WithBackslashes(stored);
  entry.size = info.uncompressed_size;
  entry.crc = static_cast<uint32_t>(info.crc);
  entry.recordedFolderEnd = stored.rfind(L'\\');
  if (entry.name.empty()) {
    entry.refusal = L"its name is empty";
  } else if (stored.back() == L'\\') {
    entry.refusal = L"its name ends in a backslash, which names no file";
  } else if (!IsEntryNameInsideFolder(entry.name)) {
    entry.refusal = L"its name leads out of the installation folder";
  } else if (NamesReservedDevice(entry.name)) {
    entry.refusal = L"its name names a device";
  } else if (!IsFolderEntry(entry) && (info.flag & kEncryptedFlag)) {
    entry.refusal = L"it is encrypted";
  } else if (!IsFolderEntry(entry) && info.compression_method != kStored &&
             info.compression_method != kDeflated) {
    entry.refusal = L"it is packed with method " + DecimalText(info.compression_method) +
                    L", which cannot be unpacked";
  }
  return entry;
}
