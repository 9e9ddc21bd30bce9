#include "setup/engine/recovery/kept_stash.h"

#include <algorithm>
#include <map>
#include <set>

#include "setup/engine/recovery/hidden_folder.h"
#include "setup/engine/recovery/run_journal.h"
#include "setup/engine/recovery/run_undo.h"
#include "setup/package/install_paths.h"
#include "sys/files/file_state.h"
#include "sys/security/folder_security.h"
#include "sys/files/known_folders.h"
#include "setup/engine/run_log_text.h"
#include "sys/files/path_compare.h"
#include "sys/files/relative_open.h"
#include "sys/files/shell_file_ops.h"
#include "sys/files/tree_removal.h"

namespace {

const wchar_t kCopyingFile[] = L"copying";

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Removes a kept copy, a file or a link to a folder.
bool DeleteKept(const std::wstring& path) {
  return IsFolder(GetFileAttributesW(path.c_str())) ? RemoveDirectoryW(path.c_str()) != 0
                                                    : DeleteFileW(path.c_str()) != 0;
}

bool Contains(const std::vector<std::wstring>& paths, const std::wstring& path) {
  return std::any_of(paths.begin(), paths.end(), [&path](const std::wstring& p) { return IsSamePath(p, path); });
}

// The paths of one of the record's lists, for adding thousands at once
// without comparing each with all the others. Letter case is folded so that
// one file is listed once however its names are written.
class PathList {
 public:
  explicit PathList(std::vector<std::wstring>& paths) : paths_(paths) {
    for (const std::wstring& path : paths_) keys_.insert(Key(path));
  }
  void Add(const std::wstring& path) {
    if (keys_.insert(Key(path)).second) paths_.push_back(path);
  }

 private:
  static std::wstring Key(const std::wstring& path) {
    std::wstring key(path.size(), L'\0');
    const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(), static_cast<int>(path.size()),
                                     key.data(), static_cast<int>(key.size()), nullptr, nullptr, 0);
    return length == static_cast<int>(path.size()) ? key : path;
  }
  std::vector<std::wstring>& paths_;
  std::set<std::wstring> keys_;
};

// Whether paths exist, for thousands of paths in a few hundred folders: a
// path whose folder is missing is missing without asking for it (a fresh
// install asks once per folder, not once per file).
class ExistenceCheck {
 public:
  bool Exists(const std::wstring& path) {
    const std::wstring folder = RealContainingFolder(path);
    return (folder.empty() || FolderExists(folder)) && FileOrFolderExists(path);
  }

  // The outermost folder on the way to `path` that is missing (below one
  // that is there); empty when the folder that holds `path` is there.
  std::wstring OutermostMissingFolder(const std::wstring& path) {
    std::wstring outermost;
    for (std::wstring folder = RealContainingFolder(path); !folder.empty() && !FolderExists(folder);
         folder = RealContainingFolder(folder)) {
      outermost = folder;
    }
    return outermost;
  }

 private:
  bool FolderExists(const std::wstring& folder) {
    auto found = folders_.find(folder);
    if (found == folders_.end()) found = folders_.emplace(folder, Exists(folder)).first;
    return found->second;
  }

  std::map<std::wstring, bool> folders_;
};

}  // namespace

KeptFiles::Area* KeptFiles::AreaFor(const std::wstring& nearFolder) {
  for (const auto& area : areas_) {
    if (IsSamePath(area->nearFolder, nearFolder)) return area->hiddenFolder.empty() ? nullptr : area.get();
  }
  auto area = std::make_unique<Area>();
  area->nearFolder = nearFolder;
  HiddenFolder made = MakeHiddenFolder(nearFolder);
  area->hiddenFolder = made.path;
  area->owner = std::move(made.owner);
  areas_.push_back(std::move(area));
  return areas_.back()->hiddenFolder.empty() ? nullptr : areas_.back().get();
}

void KeptFiles::SaveJournal() {
  if (journal_) Save(*journal_);
}

bool KeptFiles::Save(Area& area) {
  if (!area.onDisk) return true;
  if (SaveRunRecord(area.hiddenFolder, area.record)) return true;
  log_.FileFailed(FileAction::kWrite, RunRecordPath(area.hiddenFolder), GetLastError());
  return false;
}

bool KeptFiles::BeginRecord(const std::wstring& installFolder, RunKind kind, const RecordedRegistration& before,
                            const std::string& removal, const std::vector<std::wstring>& createdParents) {
  Area* area = AreaFor(installFolder);
  journal_ = area;
  RunRecord& record = Journal();
  record.kind = kind;
  record.folder = WithBackslashes(installFolder);
  record.before = before;
  record.removal = removal;
  record.createdParents = createdParents;
  begun_ = true;
  if (!area) return false;
  area->onDisk = true;
  if (Save(*area)) return true;
  area->onDisk = false;
  return false;
}

// Notes in a record what a run is about to make. What goes into a folder
// that is not there yet is recorded by that folder alone (the outermost one
// missing), which goes whole when the run is taken back: the files of a
// fresh product cost a few entries, not one each.
class MadeNotes {
 public:
  explicit MadeNotes(RunRecord& record)
      : record_(record), before_(Count()), files_(record.madeFiles), folders_(record.madeFolders) {}

  void Note(const std::wstring& made, bool isFolder) {
    const std::wstring path = WithBackslashes(made);
    const std::wstring outermost = existing_.OutermostMissingFolder(path);
    if (!outermost.empty()) {
      folders_.Add(outermost);
    } else if (!existing_.Exists(path)) {
      (isFolder ? folders_ : files_).Add(path);
    }
  }
  bool Added() const { return Count() != before_; }

 private:
  size_t Count() const { return record_.madeFiles.size() + record_.madeFolders.size(); }

  RunRecord& record_;
  const size_t before_;
  ExistenceCheck existing_;
  PathList files_, folders_;
};

void KeptFiles::WillMake(const std::vector<std::wstring>& files, const std::vector<std::wstring>& folders) {
  MadeNotes notes(Journal());
  for (const std::wstring& file : files) notes.Note(file, false);
  for (const std::wstring& folder : folders) notes.Note(folder, true);
  if (notes.Added()) SaveJournal();
}

void KeptFiles::WillUnpack(const std::wstring& folder, const std::vector<std::wstring>& names) {
  // An extraction on its own is a run into the folder it unpacks into.
  if (Journal().folder.empty()) Journal().folder = WithBackslashes(folder);
  MadeNotes notes(Journal());
  // One path at a time: the full paths of thousands of entries are never
  // held at once.
  for (const std::wstring& name : names) {
    if (name.empty()) continue;
    const bool isFolder = name.back() == L'\\';
    notes.Note(folder + L"\\" + (isFolder ? name.substr(0, name.size() - 1) : name), isFolder);
  }
  if (notes.Added()) SaveJournal();
}

void KeptFiles::WillTakeAway(const std::vector<std::wstring>& files, const std::vector<std::wstring>& folders) {
  RunRecord& record = Journal();
  const size_t before = record.areas.size() + record.earlierFolders.size();
  ExistenceCheck existing;
  PathList areas(record.areas), earlierFolders(record.earlierFolders);
  for (const std::wstring& file : files) {
    const std::wstring path = WithBackslashes(file);
    const std::wstring folder = RealContainingFolder(path);
    if (!folder.empty() && existing.Exists(path)) areas.Add(folder);
  }
  for (const std::wstring& folder : folders) {
    const std::wstring path = WithBackslashes(folder);
    if (existing.Exists(path)) earlierFolders.Add(path);
  }
  if (record.areas.size() + record.earlierFolders.size() != before) SaveJournal();
}

void KeptFiles::WillMoveAside(const std::wstring& original, const std::wstring& aside) {
  Journal().movedAside.push_back({WithBackslashes(original), WithBackslashes(aside)});
  SaveJournal();
}

void KeptFiles::Commit(const RecordedRegistration& after) {
  Journal().committed = true;
  Journal().after = after;
  SaveJournal();
}

void KeptFiles::RecordEarlierFolder(const std::wstring& folder) {
  const std::wstring path = WithBackslashes(folder);
  if (Contains(Journal().earlierFolders, path)) return;
  Journal().earlierFolders.push_back(path);
  SaveJournal();
}

bool KeptFiles::FolderNumber(Area& area, const std::wstring& folder, bool freeFor, const std::wstring& name,
                             size_t& number) {
  std::vector<std::wstring>& numbered = area.record.areas;
  for (size_t i = 0; i < numbered.size(); ++i) {
    if (!IsSamePath(numbered[i], folder)) continue;
    // The same file kept twice in one run goes under a new number: the
    // earlier copy is the one that was there before the run.
    if (freeFor && FileOrFolderExists(JoinedPath(JoinedPath(area.hiddenFolder, AreaFolderName(i)), name))) continue;
    number = i;
    return true;
  }
  numbered.push_back(folder);
  if (!Save(area)) {
    numbered.pop_back();
    return false;
  }
  number = numbered.size() - 1;
  return true;
}

std::wstring KeptFiles::NextKeptPath(const std::wstring& original, const std::wstring& nearFolder) {
  Area* area = AreaFor(nearFolder);
  if (!area) return {};
  const std::wstring path = WithBackslashes(original);
  const size_t at = path.find_last_of(L'\\');
  if (at == std::wstring::npos || at + 1 >= path.size()) return {};
  const std::wstring folder = RealContainingFolder(path);
  const std::wstring name = path.substr(at + 1);
  size_t number = 0;
  if (folder.empty() || !FolderNumber(*area, folder, true, name, number)) return {};
  const std::wstring numbered = JoinedPath(area->hiddenFolder, AreaFolderName(number));
  CreateDirectoryW(numbered.c_str(), nullptr);
  return JoinedPath(numbered, name);
}

bool KeptFiles::CopyToKept(const std::wstring& path, const std::wstring& kept, const std::wstring& nearFolder) {
  Area* area = AreaFor(nearFolder);
  if (!area) return false;
  const std::wstring copying = JoinedPath(area->hiddenFolder, kCopyingFile);
  DeleteFileW(copying.c_str());
  if (!CopyFileW(path.c_str(), copying.c_str(), FALSE)) return false;
  if (MoveFileExW(copying.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(copying.c_str());
  return false;
}

bool KeptFiles::TryTakeAway(const std::wstring& path, const std::wstring& nearFolder, DWORD& error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const std::wstring kept = NextKeptPath(path, nearFolder);
  error = GetLastError();
  if (kept.empty()) return false;
  bool taken = MoveFileExW(path.c_str(), kept.c_str(), 0) != 0;
  error = GetLastError();
  // Across volumes a file is copied, and counts as taken once the original
  // is gone.
  if (!taken && !IsFolder(attributes) && CopyToKept(path, kept, nearFolder)) {
    taken = DeleteFileW(path.c_str()) != 0;
    error = GetLastError();
    if (!taken) DeleteFileW(kept.c_str());
  }
  if (taken) entries_.push_back({path, kept});
  return taken;
}

bool KeptFiles::TakeAway(const std::wstring& path, const std::wstring& nearFolder) {
  DWORD error = ERROR_SUCCESS;
  if (TryTakeAway(path, nearFolder, error)) return true;
  if (FileOrFolderExists(path)) log_.FileFailed(FileAction::kKeep, path, error);
  return false;
}

bool KeptFiles::KeepBeforeOverwrite(const std::wstring& path, const std::wstring& nearFolder) {
  // A folder in a file's place is no file to write over: it stays, and the
  // write fails as it must.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || IsFolder(attributes)) return false;
  DWORD error = ERROR_SUCCESS;
  if (TryTakeAway(path, nearFolder, error)) return true;
  const std::wstring kept = NextKeptPath(path, nearFolder);
  if (kept.empty() || !CopyToKept(path, kept, nearFolder)) {
    log_.FileFailed(FileAction::kKeep, path, kept.empty() ? error : GetLastError());
    return false;
  }
  entries_.push_back({path, kept});
  return true;
}

void KeptFiles::TakeAwayTree(const std::wstring& folder, const std::wstring& nearFolder) {
  const std::wstring base = WithBackslashes(folder);
  WIN32_FIND_DATAW found;
  {
    UniqueFind search(FindFirstFileW(JoinedPath(base, L"*").c_str(), &found));
    if (search) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = JoinedPath(base, name);
        if (IsFolder(found.dwFileAttributes) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
          TakeAwayTree(child, nearFolder);
        } else {
          TakeAway(child, nearFolder);
        }
      } while (FindNextFileW(search.get(), &found));
    }
  }
  WillRemoveFolder(base);
  RemoveDirectoryW(base.c_str());
}

// Recorded before it goes, so that the run taken back makes it again.
void KeptFiles::WillRemoveFolder(const std::wstring& folder) { RecordEarlierFolder(folder); }

void KeptFiles::NoteMovedAside(const std::wstring& original, const std::wstring& keptAt) {
  entries_.push_back({original, keptAt});
}

bool KeptFiles::IsKept(const std::wstring& path) const {
  for (const Entry& entry : entries_) {
    if (IsSamePath(entry.keptAt, path)) return true;
  }
  return false;
}

bool KeptFiles::RollBack() {
  Area* journal = journal_;
  const std::wstring hidden = journal ? journal->hiddenFolder : std::wstring();
  const NoteRunRecord note = [this, journal](const RunRecord&) { return !journal || Save(*journal); };
  bool all = TakeBackRun(hidden, Journal(), note,
                         begun_ ? TakenBack::kFilesAndRegistration : TakenBack::kFilesOnly, log_);
  // Kept beside another folder (an earlier installation elsewhere): the
  // files alone, which no record there describes.
  for (const auto& area : areas_) {
    if (area.get() != journal && !area->hiddenFolder.empty() &&
        !PutBackKeptFiles(area->hiddenFolder, area->record.areas, log_)) {
      all = false;
    }
  }
  entries_.clear();
  if (all) {
    ReleaseAreas(false);
  } else {
    // The record stays, with what it still keeps, for the next start; only
    // the mark of a live run goes, so that the next start may settle it.
    for (const auto& area : areas_) area->owner.reset();
    areas_.clear();
    journal_ = nullptr;
  }
  return all;
}

void KeptFiles::Discard() {
  for (const Entry& entry : entries_) {
    if (DeleteKept(entry.keptAt)) continue;
    log_.FileFailed(FileAction::kDelete, entry.keptAt, GetLastError());
    // A copy in a hidden folder must not outlive the installation; a file
    // the caller moved aside stays where it is.
    for (const auto& area : areas_) {
      const std::wstring& hidden = area->hiddenFolder;
      if (!hidden.empty() && entry.keptAt.size() > hidden.size() &&
          IsSamePath(entry.keptAt.substr(0, hidden.size()), hidden)) {
        MoveFileExW(entry.keptAt.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        MoveFileExW(ContainingFolder(entry.keptAt).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        break;
      }
    }
  }
  entries_.clear();
  ReleaseAreas(true);
}

void KeptFiles::ReleaseAreas(bool removeLeftFolders) {
  for (const auto& area : areas_) {
    if (area->hiddenFolder.empty()) continue;
    // The run's own work is done or taken back: nothing is left for a later
    // start to settle.
    DeleteRunRecord(area->hiddenFolder);
    area->owner.reset();
    DeleteFileW(OwnerFilePath(area->hiddenFolder).c_str());
    for (size_t i = 0; i < area->record.areas.size(); ++i)
      RemoveDirectoryW(JoinedPath(area->hiddenFolder, AreaFolderName(i)).c_str());
    // What could not be put back stays; a later successful install removes
    // it with the folders of killed runs.
    if (!RemoveDirectoryW(area->hiddenFolder.c_str()) && removeLeftFolders) {
      MoveFileExW(area->hiddenFolder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
  }
  if (removeLeftFolders) {
    for (const auto& area : areas_) RemoveFoldersOfKilledRuns(area->nearFolder);
  }
  areas_.clear();
  journal_ = nullptr;
}
