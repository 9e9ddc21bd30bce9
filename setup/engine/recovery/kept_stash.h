#pragma once
// What an install takes out of the way (the files of an earlier installation,
// files it writes over) is kept until the install has succeeded, so that a
// failed install can put everything back as it was.
//
// Kept copies go into a hidden folder beside the folder they came from
// (hidden_folder.h), where a rename keeps them without copying a byte; only
// across volumes is a file copied. A file from the folder F goes to
// "<hidden folder>\<n>\<its name>", where n is F's number in the run's
// record, so that the rename itself tells where the file came from. The
// folder holds an owner file that the run keeps open, so that a later
// start can tell the folders of runs that were ended from those of runs
// still going, and, once a run has begun its record, the record
// (run_journal.h): written before the first change and again before every
// change it does not yet cover, so that a run ended at any moment can be
// taken back, or finished, by the next start (interrupted_runs.h).

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "setup/engine/recovery/run_record.h"
#include "setup/engine/run_log.h"
#include "sys/base/unique_handle.h"

class KeptFiles {
 public:
  // Files that cannot be kept, put back or deleted are told to `log`.
  explicit KeptFiles(IRunLog& log = NoRunLog()) : log_(log) {}
  // Leaves whatever is still kept where it is: neither put back nor deleted.
  ~KeptFiles() = default;
  KeptFiles(const KeptFiles&) = delete;
  KeptFiles& operator=(const KeptFiles&) = delete;

  // Starts the record of a run that changes the installation in
  // `installFolder`: the hidden folder beside it is made and the record
  // written (the kind, the registration before the run, an uninstall's
  // configuration, the folders made above the installation folder for the
  // run) before anything is changed. False when no record can be kept on
  // disk; the run then goes on with its record in memory (a kill cannot be
  // taken back then, a failure still can).
  bool BeginRecord(const std::wstring& installFolder, RunKind kind, const RecordedRegistration& before,
                   const std::string& removal = std::string(),
                   const std::vector<std::wstring>& createdParents = std::vector<std::wstring>());
  // The files and folders the run is about to make: those where nothing is
  // now are recorded, in one write, as the run's own; for all that goes into
  // a folder not there yet, the outermost such folder alone.
  void WillMake(const std::vector<std::wstring>& files, const std::vector<std::wstring>& folders);
  // The same for the archive entries `names` (Windows paths, a folder's name
  // ending in a backslash) about to be unpacked into `folder`.
  void WillUnpack(const std::wstring& folder, const std::vector<std::wstring>& names);
  // The files and folders the run is about to take away: the folders of
  // the files, and the folders themselves, that exist now are recorded in
  // one write (rather than one write each as they are met).
  void WillTakeAway(const std::vector<std::wstring>& files, const std::vector<std::wstring>& folders);
  // Before the caller moves a held file beside itself.
  void WillMoveAside(const std::wstring& original, const std::wstring& aside);
  // The run has succeeded and `after` is its registration: from now on an
  // ended run is finished rather than taken back.
  void Commit(const RecordedRegistration& after);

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
  // Before the caller removes an empty folder: made again when the run is
  // taken back.
  void WillRemoveFolder(const std::wstring& folder);
  // A file the caller moved aside by itself (`original` now at `keptAt`).
  void NoteMovedAside(const std::wstring& original, const std::wstring& keptAt);

  // True when `path` is where this run keeps a file.
  bool IsKept(const std::wstring& path) const;

  // Takes the failed run back as the next start takes back one that was
  // ended (run_undo.h), from the same record: what it made goes, the removed
  // folders are made again, everything kept goes back, the registration
  // recorded by BeginRecord is written again. True when all is back; false
  // when something stays kept, whose record then stays beside the folder
  // for the next start to finish.
  bool RollBack();
  // Deletes the kept copies and the hidden folders, and the hidden folders
  // without a record that ended runs left beside the same folders. A copy
  // that cannot be deleted (a program still runs it) goes at the next start
  // of Windows; a file moved aside by the caller that cannot be deleted
  // stays.
  void Discard();

 private:
  struct Entry {
    std::wstring original;
    std::wstring keptAt;
  };
  struct Area {
    std::wstring nearFolder;    // as the callers name it
    std::wstring hiddenFolder;  // empty when it could not be made
    UniqueFile owner;           // held open while this run may need the folder
    RunRecord record;           // its folder numbers, and all else once it holds the run's record
    bool onDisk = false;        // its record is written to its folder as it changes
  };

  // The hidden folder beside `nearFolder`, made on first use; null when it
  // cannot be made.
  Area* AreaFor(const std::wstring& nearFolder);
  // What the run is about to do is noted here: in the area of the folder
  // BeginRecord named (and written to disk when it can be), or, without
  // one, in memory alone, so that a failed run is still taken back whole.
  RunRecord& Journal() { return journal_ ? journal_->record : unsaved_; }
  // Writes the journal to disk when it is kept there.
  void SaveJournal();
  bool Save(Area& area);
  // The number of `folder` in the area's record, added when it has none.
  // False when a new number could not be recorded.
  bool FolderNumber(Area& area, const std::wstring& folder, bool freeFor, const std::wstring& name, size_t& number);
  void RecordEarlierFolder(const std::wstring& folder);
  std::wstring NextKeptPath(const std::wstring& original, const std::wstring& nearFolder);
  // Copies `path` to the kept path through a temporary name, so that a kept
  // copy is either whole or not there.
  bool CopyToKept(const std::wstring& path, const std::wstring& kept, const std::wstring& nearFolder);
  // TakeAway without telling the log; the error code of a failure in `error`.
  bool TryTakeAway(const std::wstring& path, const std::wstring& nearFolder, DWORD& error);
  void ReleaseAreas(bool removeFolders);

  IRunLog& log_;
  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<Area>> areas_;
  Area* journal_ = nullptr;  // one of areas_
  RunRecord unsaved_;
  bool begun_ = false;       // BeginRecord noted the registration before the run
};
