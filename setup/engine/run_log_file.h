#pragma once
// The log file of a run ("/log <file>"). Each line is appended on its own:
// the file is opened for it and closed again, so that no handle is held
// between lines and another instance of the program can go on with the same
// file while this one waits for it. Wine's append mode is not atomic between
// processes, so only one process may write at a time: an instance hands the
// log over before it starts another one that it does not wait for. A line
// that cannot be written is dropped; the work goes on as without a log.

#include <string>

#include "setup/engine/run_log.h"
#include "sys/lock.h"

class RunLogFile : public IRunLog {
 public:
  // Starts writing to `path`, made a full path against the current folder
  // (the file is created with its first line; its folder must exist). False,
  // with nothing written from then on, for an empty path.
  bool Open(const std::wstring& path);
  // The full path written to; empty when nothing is written.
  std::wstring Path() const;
  // Stops writing for good: another process writes the log from now on.
  void HandOver();
  // False while nothing is written: lines are not even formatted then.
  bool Writes() const;

  // One line of text, with the time and the process.
  void Line(const std::wstring& text);
  // "step: failed, error 5 (Access is denied.)".
  void Failed(const std::wstring& step, unsigned long error);
  void Step(const std::wstring& step, const std::wstring& result) override;
  void FileFailed(FileAction action, const std::wstring& path, unsigned long error) override;

 private:
  mutable CHLock lock_;
  std::wstring path_;
};
