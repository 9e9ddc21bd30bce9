#pragma once
// The log of a run ("/log <file>") as the install and the uninstall see it:
// the steps of the work with their results, and the files and folders that
// could not be handled, with the system's error code. Whether and where
// anything is written is the log's business; the work never depends on it.

#include <string>

// What was tried with a file or folder that failed.
enum class FileAction {
  kWrite,         // create or write a file
  kMove,          // move a file aside, or back to where it was
  kKeep,          // keep a copy of a file before it is written over or removed
  kDelete,        // delete a file or folder
  kCreateFolder,  // create a folder
};

class IRunLog {
 public:
  virtual ~IRunLog() = default;
  // One step of the work and how it ended ("unpack", "12 files, 3 folders").
  // Called from any thread of the run.
  virtual void Step(const std::wstring& step, const std::wstring& result) = 0;
  // A file or folder that could not be handled; `error` is the system's
  // error code of the call that failed. Called from any thread of the run.
  virtual void FileFailed(FileAction action, const std::wstring& path, unsigned long error) = 0;
};

// A log that writes nothing: what the engines tell when nobody asked for a
// log (and in the tests that do not look at one).
IRunLog& NoRunLog();
