#include "setup/engine/recovery/run_undo.h"

#include <windows.h>

#include <algorithm>

#include "setup/engine/product_places.h"
#include "setup/engine/recovery/registration_snapshot.h"
#include "setup/engine/removal_scope.h"
#include "setup/engine/recovery/run_points.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/install_paths.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/files/path_compare.h"
#include "sys/files/shell_file_ops.h"
#include "sys/files/tree_removal.h"
#include "sys/base/unique_handle.h"

namespace {

bool IsFolderPath(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Where a run makes files: inside the installation folder (never through a
// link below it), and the folders of the product's shortcuts.
class MadePlaces {
 public:
  explicit MadePlaces(const std::wstring& installFolder) : scope_(installFolder) {
    for (const std::wstring& folder : {GetDesktopFolder(true), GetDesktopFolder(false), GetQuickLaunchFolder(),
                                       StartMenuFolder()}) {
      if (!folder.empty()) linkFolders_.push_back(folder);
    }
  }
  bool Allows(const std::wstring& path) const {
    if (scope_.Allows(path, true)) return true;
    const std::wstring folder = ContainingFolder(path);
    return std::any_of(linkFolders_.begin(), linkFolders_.end(),
                       [&folder](const std::wstring& f) { return IsSamePath(f, folder); });
  }
  bool AllowsFolder(const std::wstring& path) const {
    return scope_.Allows(path, true) || IsSamePath(path, StartMenuFolder()) ||
           IsSamePath(path, ContainingFolder(StartMenuFolder()));
  }

 private:
  RemovalScope scope_;
  std::vector<std::wstring> linkFolders_;
};

// Deletes what the run made where nothing was, the folders whole.
void DeleteWhatTheRunMade(const RunRecord& record, IRunLog& log) {
  const MadePlaces places(record.folder);
  for (auto it = record.madeFiles.rbegin(); it != record.madeFiles.rend(); ++it) {
    if (!places.Allows(*it) || IsFolderPath(*it) || !FileOrFolderExists(*it)) continue;
    if (!DeleteFileW(it->c_str())) log.FileFailed(FileAction::kDelete, *it, GetLastError());
  }
  std::vector<std::wstring> madeFolders = record.madeFolders;
  SortDeepestFirst(madeFolders);
  for (const std::wstring& folder : madeFolders) {
    if (places.AllowsFolder(folder) && IsFolderPath(folder) && !DeleteTreeWithoutFollowingLinks(folder))
      log.FileFailed(FileAction::kDelete, folder, GetLastError());
  }
}

// Puts back the files kept under number `number`; true when none is left.
bool PutBackArea(const std::wstring& hidden, size_t number, const std::wstring& folder, IRunLog& log) {
  const std::wstring kept = hidden + L"\\" + AreaFolderName(number);
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW((kept + L"\\*").c_str(), &found));
  if (!search) return true;
  CreateFolderTree(folder);
  bool all = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring from = kept + L"\\" + name, to = folder + L"\\" + name;
    // Links kept from another drive go back as copies; a copy cut short
    // leaves the kept one in place for the next try.
    if (MoveFileExW(from.c_str(), to.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
      PassRunPoint(RunPoint::kPutBackOne);
    } else {
      log.FileFailed(FileAction::kMove, from, GetLastError());
      all = false;
    }
  } while (FindNextFileW(search.get(), &found));
  return all;
}

}  // namespace

bool PutBackKeptFiles(const std::wstring& hiddenFolder, const std::vector<std::wstring>& areas, IRunLog& log) {
  bool all = true;
  if (hiddenFolder.empty()) return all;
  // The latest number first: of a file kept twice, the earlier copy is the
  // one that was there before the run, and goes back last.
  for (size_t number = areas.size(); number-- > 0;) {
    if (!PutBackArea(hiddenFolder, number, areas[number], log)) all = false;
  }
  return all;
}

bool TakeBackRun(const std::wstring& hiddenFolder, RunRecord& record, const NoteRunRecord& note, TakenBack what,
                 IRunLog& log) {
  if (record.takeBack == TakeBackStage::kNotBegun) {
    DeleteWhatTheRunMade(record, log);
    // Noted before the first kept file goes back: from now on the made
    // paths may hold the earlier files. Without the note, nothing goes
    // back, and the next start begins again from the deletion.
    record.takeBack = TakeBackStage::kPuttingBack;
    if (!note(record)) {
      record.takeBack = TakeBackStage::kNotBegun;
      log.Step(L"taking back", L"its stage cannot be noted in the record: the kept files stay for the next start");
      return false;
    }
  }
  PassRunPoint(RunPoint::kTakingBack);
  for (const std::wstring& folder : record.earlierFolders) CreateFolderTree(folder);
  bool all = PutBackKeptFiles(hiddenFolder, record.areas, log);
  for (auto it = record.movedAside.rbegin(); it != record.movedAside.rend(); ++it) {
    if (!FileOrFolderExists(it->aside)) continue;
    if (!MoveFileExW(it->aside.c_str(), it->original.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      log.FileFailed(FileAction::kMove, it->aside, GetLastError());
      all = false;
    }
  }
  if (what == TakenBack::kFilesAndRegistration) ApplyRegistration(record.before);
  // An installation folder that the run found empty (or made) goes again.
  RemoveDirectoryW(record.folder.c_str());
  return all;
}
