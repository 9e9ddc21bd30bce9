/*
 * Keeps one encoded RunRecord in a file of the hidden folder. SaveRunRecord writes the text under
 * a second name and renames it over the record, and both loaders read only the final name, so a
 * half-written file is never taken for the record. DecodeRunRecord has the last word on what was
 * read.
 */
#include "setup/engine/recovery/run_journal.h"

#include <windows.h>

#include "sys/base/unique_handle.h"
#include "sys/files/file_contents.h"
#include "sys/files/relative_open.h"

namespace {

const wchar_t kRecordName[] = L"record";
const wchar_t kNewRecordName[] = L"record.new";

}  // namespace

std::wstring RunRecordPath(const std::wstring& hiddenFolder) { return hiddenFolder + L"\\" + kRecordName; }

bool SaveRunRecord(const std::wstring& hiddenFolder, const RunRecord& record) {
  const std::string text = EncodeRunRecord(record);
  const std::wstring fresh = hiddenFolder + L"\\" + kNewRecordName;
  {
    // Opened without sharing, so the handle must be closed before the file can be renamed or
    // deleted: the block's end does it for the rename, reset() for the deletion. CREATE_ALWAYS
    // overwrites a file left by an earlier attempt.
    UniqueFile file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // The flush belongs before the rename; otherwise the record's name could reach the disk ahead
    // of its contents.
    if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !FlushFileBuffers(file.get())) {
      file.reset();
      DeleteFileW(fresh.c_str());
      return false;
    }
  }
  return MoveFileExW(fresh.c_str(), RunRecordPath(hiddenFolder).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool LoadRunRecord(const std::wstring& hiddenFolder, RunRecord& record) {
  std::string text;
  return ReadWholeFile(RunRecordPath(hiddenFolder), text) && DecodeRunRecord(text, record);
}

bool LoadRunRecord(HANDLE hiddenFolder, RunRecord& record) {
  RelativeOpen how;
  how.access = GENERIC_READ;
  // Others may read but not write while this handle is open, so the size checked below still holds
  // for the read.
  how.share = FILE_SHARE_READ;
  how.options = kNtNonDirectoryFile;
  UniqueFile file = OpenRelative(hiddenFolder, kRecordName, how);
  LARGE_INTEGER size = {};
  // The size is checked before the buffer is allocated, which bounds the memory a huge file can
  // claim and keeps the cast to DWORD exact.
  if (!file || IsReparsePointHandle(file.get()) || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<uint64_t>(size.QuadPart) > kLongestRunRecord) {
    return false;
  }
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  return (text.empty() || (ReadFile(file.get(), &text[0], static_cast<DWORD>(text.size()), &read, nullptr) &&
                           read == text.size())) &&
         DecodeRunRecord(text, record);
}

void DeleteRunRecord(const std::wstring& hiddenFolder) {
  // The unrenamed file goes first: a run ended between the two deletions still leaves the record
  // to be loaded.
  DeleteFileW((hiddenFolder + L"\\" + kNewRecordName).c_str());
  DeleteFileW(RunRecordPath(hiddenFolder).c_str());
}
