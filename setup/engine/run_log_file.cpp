#include "setup/engine/run_log_file.h"

#include <windows.h>

#include "setup/engine/run_log_text.h"
#include "sys/base/unique_handle.h"
#include "sys/files/link_free_open.h"

namespace {

std::wstring SystemErrorText(unsigned long error) {
  wchar_t text[512] = {};
  // Some system messages hold inserts such as %1; no arguments are passed for them, so they must
  // be left as they stand.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                          FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                      nullptr, error, 0, text, 512, nullptr);
  return std::wstring(text, length < 512 ? length : 0);
}

// A file that the log may write to: a plain file on a disk, with this one
// name only (a second hard link could be a name in a folder that only
// administrators may write).
bool IsPlainFileWithOneName(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info = {};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) &&
         info.nNumberOfLinks == 1;
}

}  // namespace

bool RunLogFile::Open(const std::wstring& path) {
  std::wstring full;
  if (!path.empty()) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    full.resize(needed);
    const DWORD length = needed ? GetFullPathNameW(path.c_str(), needed, &full[0], nullptr) : 0;
    full.resize(length < needed ? length : 0);
  }
  UniqueFile file;
  if (!full.empty()) {
    RelativeOpen how;
    // Appending only: each write goes to the end of the file as it is then,
    // after what another instance wrote meanwhile.
    how.access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    how.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    how.disposition = kNtFileOpenIf;
    how.options = kNtNonDirectoryFile;
    file = OpenWithoutLinks(full, how);
    if (file && !IsPlainFileWithOneName(file.get())) file.reset();
  }
  CHLockGuard guard(lock_);
  path_ = full;
  file_ = std::move(file);
  return static_cast<bool>(file_);
}

std::wstring RunLogFile::Path() const {
  CHLockGuard guard(lock_);
  return path_;
}

void RunLogFile::HandOver() {
  CHLockGuard guard(lock_);
  file_.reset();
}

bool RunLogFile::Writes() const {
  CHLockGuard guard(lock_);
  return static_cast<bool>(file_);
}

void RunLogFile::Line(const std::wstring& text) {
  if (!Writes()) return;
  // Whoever logs a failure may still look at the error code after it.
  const DWORD savedError = GetLastError();
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string line = FormatLogLine(
      LogTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds},
      GetCurrentProcessId(), text);
  {
    CHLockGuard guard(lock_);
    DWORD written = 0;
    if (file_) WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  SetLastError(savedError);
}

void RunLogFile::Step(const std::wstring& step, const std::wstring& result) { Line(StepText(step, result)); }

void RunLogFile::Failed(const std::wstring& step, unsigned long error) {
  if (!Writes()) return;
  // Saved here too, because FormatMessageW can change the error before Line saves it.
  const DWORD savedError = GetLastError();
  Step(step, L"failed, " + ErrorText(error, SystemErrorText(error)));
  SetLastError(savedError);
}

void RunLogFile::FileFailed(FileAction action, const std::wstring& path, unsigned long error) {
  if (!Writes()) return;
  const DWORD savedError = GetLastError();
  Line(FileFailureText(action, path, error, SystemErrorText(error)));
  SetLastError(savedError);
}
