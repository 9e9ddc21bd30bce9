/*
 * Appends lines to a log file, with the path as the switch: while it is empty, nothing is written.
 * Step, Failed and FileFailed build their text and pass it to Line, which stamps it, then opens,
 * writes and closes the file. The lock is held through the write, so the threads sharing this
 * object write one line at a time.
 */
#include "setup/engine/run_log_file.h"

#include <windows.h>

#include "setup/engine/run_log_text.h"
#include "sys/unique_handle.h"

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

}  // namespace

bool RunLogFile::Open(const std::wstring& path) {
  std::wstring full;
  if (!path.empty()) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    full.resize(needed);
    // The first call counts the terminating null, this one does not: "C:\a.log" needs 9 and
    // returns 8. A result that is not smaller did not fit and becomes an empty path.
    const DWORD length = needed ? GetFullPathNameW(path.c_str(), needed, &full[0], nullptr) : 0;
    full.resize(length < needed ? length : 0);
  }
  CHLockGuard guard(lock_);
  path_ = full;
  return !path_.empty();
}

std::wstring RunLogFile::Path() const {
  CHLockGuard guard(lock_);
  return path_;
}

void RunLogFile::HandOver() {
  CHLockGuard guard(lock_);
  path_.clear();
}

bool RunLogFile::Writes() const {
  CHLockGuard guard(lock_);
  return !path_.empty();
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
    // Asked again under the lock, as HandOver may have cleared the path since the first check.
    if (!path_.empty()) {
      UniqueFile file(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      DWORD written = 0;
      if (file) WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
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
