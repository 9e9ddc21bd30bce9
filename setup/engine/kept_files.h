#pragma once
// What an install takes out of the way (the files of an earlier installation,
// files it writes over) is kept until the install has succeeded, so that a
// failed install can put everything back as it was.
//
// Kept copies go into a hidden folder beside the folder they came from
// ("~<name>-<32 random hex digits>.kept" in its parent, for Administrators
// and SYSTEM only), where a rename keeps them without copying a byte; only
// across volumes is a file copied. The folder holds an
// owner file that the run keeps open, so that a later install can tell the
// folders of runs that were killed from those of runs still going.

#include <windows.h>

#include <string>
#include <vector>

#include "setup/engine/run_log.h"
#include "sys/unique_handle.h"

class KeptFiles {
 public:
  // Files that cannot be kept, put back or deleted are told to `log`.
  explicit KeptFiles(IRunLog& log = NoRunLog()) : log_(log) {}
  // Leaves whatever is still kept where it is: neither put back nor deleted.
  ~KeptFiles() = default;
  KeptFiles(const KeptFiles&) = delete;
  KeptFiles& operator=(const KeptFiles&) = delete;

  // Takes the file (or link) at `path` away, into the hidden folder beside
  // `nearFolder`. True when nothing is left at `path` and a copy is kept;
  // false, with the file where it was, otherwise.
  bool TakeAway(const std::wstring& path, const std::wstring& nearFolder);
  // Keeps a copy of the file at `path` before it is written over: taken away
  // when it can be, else copied, the file staying in place. True when a copy
  // is kept; false for a folder, which is left where it is.
  bool KeepBeforeOverwrite(const std::wstring& path, const std::wstring& nearFolder);
  // Takes away every file below `folder` and removes its folders, the
  // deepest first; a link below it goes as the link alone. What cannot be
  // taken away stays, with the folders that hold it.
  void TakeAwayTree(const std::wstring& folder, const std::wstring& nearFolder);
  // A folder the caller removed, made again by Restore.
  void NoteRemovedFolder(const std::wstring& folder);
  // A file the caller moved aside by itself (`original` now at `keptAt`).
  void NoteMovedAside(const std::wstring& original, const std::wstring& keptAt);

  // True when `path` is where this run keeps a file.
  bool IsKept(const std::wstring& path) const;

  // Puts everything back, the last taken first, making the removed folders
  // again. The copies that cannot be put back stay in the hidden folder.
  void Restore();
  // Deletes the kept copies and the hidden folders, and the hidden folders
  // that killed runs left beside the same folders. A copy that cannot be
  // deleted (a program still runs it) goes at the next start of Windows; a
  // file moved aside by the caller that cannot be deleted stays.
  void Discard();

  // Removes the hidden folders that killed runs left beside `nearFolder`.
  static void RemoveFoldersOfKilledRuns(const std::wstring& nearFolder);

 private:
  struct Entry {
    std::wstring original;
    std::wstring keptAt;
  };
  struct Area {
    std::wstring nearFolder;    // as the callers name it
    std::wstring hiddenFolder;  // empty when it could not be made
    UniqueFile owner;           // held open while this run may need the folder
  };

  // The hidden folder beside `nearFolder`, made on first use; empty when it
  // cannot be made.
  std::wstring HiddenFolderFor(const std::wstring& nearFolder);
  std::wstring NextKeptPath(const std::wstring& nearFolder);
  // TakeAway without telling the log; the error code of a failure in `error`.
  bool TryTakeAway(const std::wstring& path, const std::wstring& nearFolder, DWORD& error);
  void ReleaseAreas(bool removeFolders);

  IRunLog& log_;
  std::vector<Entry> entries_;
  std::vector<std::wstring> removedFolders_;
  std::vector<Area> areas_;
  unsigned counter_ = 0;
};
