#pragma once
// The log file of a run ("/log <file>"). The path comes from the command
// line, so whoever started the program chose it, and the program may run
// elevated: the file is opened once, from its drive's root one folder at a
// time and never through a link (sys/files/link_free_open.h), and only a plain file
// with no other hard link is written. Its one handle, which appends only,
// is kept for every line of this process. A file that is refused, or that
// cannot be opened, gets nothing; the work goes on as without a log.
//
// Every instance of the program that a run starts (the elevated relaunch,
// the uninstaller's temporary copy) opens the same file with a handle of its
// own. Wine's append mode is not atomic between processes, so only one
// process writes at a time: an instance writes nothing while it waits for
// the one it started, and hands the log over (closes it) before it starts
// another one that it does not wait for.

#include <string>

#include "setup/engine/run_log.h"
#include "sys/base/lock.h"
#include "sys/base/unique_handle.h"

class RunLogFile : public IRunLog {
 public:
  // Opens `path`, made a full path against the current folder, creating the
  // file when it is not there (its folder must exist). False, with nothing
  // written from then on, for an empty path or a file that is refused or
  // cannot be opened.
  bool Open(const std::wstring& path);
  // The full path asked for (also when it was refused, so that a new
  // instance is handed the same file and not a name that its own current
  // folder would complete); empty without "/log".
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
  UniqueFile file_;
};
