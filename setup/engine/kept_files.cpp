#include "setup/engine/kept_files.h"

#include <cwchar>

#include "setup/package/install_paths.h"
#include "sys/file_state.h"
#include "sys/folder_security.h"
#include "sys/known_folders.h"
#include "sys/path_compare.h"
#include "sys/shell_file_ops.h"

namespace {

const wchar_t kOwnerFile[] = L"owner";
const wchar_t kHiddenSuffix[] = L".kept";

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring Hex(unsigned long value) {
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"%08lX", value);
  return text;
}

// The parent of a folder and the folder's own name, however the folder is
// written ("/" or "\", a trailing separator).
void SplitFolder(const std::wstring& folder, std::wstring& parent, std::wstring& name) {
  std::wstring path = WithBackslashes(folder);
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  const size_t at = path.find_last_of(L'\\');
  if (at == std::wstring::npos || at + 1 >= path.size()) {
    parent.clear();
    name.clear();
    return;
  }
  parent = path.substr(0, at);
  if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
  name = path.substr(at + 1);
}

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
  return (!folder.empty() && folder.back() == L'\\') ? folder + name : folder + L"\\" + name;
}

// Removes a kept copy, a file or a link to a folder.
bool DeleteKept(const std::wstring& path) {
  return IsFolder(GetFileAttributesW(path.c_str())) ? RemoveDirectoryW(path.c_str()) != 0
                                                    : DeleteFileW(path.c_str()) != 0;
}

// Hidden folders of killed runs beside `nearFolder`: their owner file is no
// longer held open, so it can be deleted, and the folder with it.
void RemoveLeftHiddenFolders(const std::wstring& nearFolder) {
  std::wstring parent, name;
  SplitFolder(nearFolder, parent, name);
  if (parent.empty()) return;
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(Joined(parent, L"~" + name + L"-*" + kHiddenSuffix).c_str(), &found));
  if (!search) return;
  do {
    if (!IsFolder(found.dwFileAttributes) || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::wstring folder = Joined(parent, found.cFileName);
    // Only folders an installer made: one that another user made under such
    // a name is theirs, and not for an elevated program to empty.
    if (InspectFolder(folder) != FolderTrust::Trusted) continue;
    const std::wstring owner = Joined(folder, kOwnerFile);
    if (FileOrFolderExists(owner) && !DeleteFileW(owner.c_str())) continue;  // its run still goes
    DeleteFolderTree(folder);
  } while (FindNextFileW(search.get(), &found));
}

}  // namespace

std::wstring KeptFiles::HiddenFolderFor(const std::wstring& nearFolder) {
  for (const Area& area : areas_) {
    if (IsSamePath(area.nearFolder, nearFolder)) return area.hiddenFolder;
  }
  Area area;
  area.nearFolder = nearFolder;
  std::wstring parent, name;
  SplitFolder(nearFolder, parent, name);
  // A name nobody can make beforehand, and rights nobody else has: the
  // copies are put back by the elevated installer, so another user must not
  // be able to swap them.
  std::wstring hidden;
  for (int attempt = 0; !parent.empty() && hidden.empty() && attempt < 8; ++attempt) {
    const std::wstring random = RandomHexText(16);
    if (random.empty()) break;
    const std::wstring candidate = Joined(parent, L"~" + name + L"-" + random + kHiddenSuffix);
    if (CreateFolderWithRights(candidate, kAdministratorsOnlySddl)) hidden = candidate;
  }
  if (!hidden.empty()) {
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Held open without letting anyone delete it: the mark of a live run.
    area.owner.reset(CreateFileW(Joined(hidden, kOwnerFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (area.owner) {
      area.hiddenFolder = hidden;
    } else {
      RemoveDirectoryW(hidden.c_str());
    }
  }
  areas_.push_back(std::move(area));
  return areas_.back().hiddenFolder;
}

std::wstring KeptFiles::NextKeptPath(const std::wstring& nearFolder) {
  const std::wstring hidden = HiddenFolderFor(nearFolder);
  return hidden.empty() ? std::wstring() : Joined(hidden, Hex(++counter_));
}

bool KeptFiles::TryTakeAway(const std::wstring& path, const std::wstring& nearFolder, DWORD& error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const std::wstring kept = NextKeptPath(nearFolder);
  error = GetLastError();
  if (kept.empty()) return false;
  bool taken = MoveFileExW(path.c_str(), kept.c_str(), 0) != 0;
  error = GetLastError();
  // Across volumes a file is copied, and counts as taken once the original
  // is gone.
  if (!taken && !IsFolder(attributes) && CopyFileW(path.c_str(), kept.c_str(), TRUE)) {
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
  const std::wstring kept = NextKeptPath(nearFolder);
  if (kept.empty() || !CopyFileW(path.c_str(), kept.c_str(), TRUE)) {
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
    UniqueFind search(FindFirstFileW(Joined(base, L"*").c_str(), &found));
    if (search) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = Joined(base, name);
        if (IsFolder(found.dwFileAttributes) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
          TakeAwayTree(child, nearFolder);
        } else {
          TakeAway(child, nearFolder);
        }
      } while (FindNextFileW(search.get(), &found));
    }
  }
  if (RemoveDirectoryW(base.c_str())) NoteRemovedFolder(base);
}

void KeptFiles::NoteRemovedFolder(const std::wstring& folder) { removedFolders_.push_back(WithBackslashes(folder)); }

void KeptFiles::NoteMovedAside(const std::wstring& original, const std::wstring& keptAt) {
  entries_.push_back({original, keptAt});
}

bool KeptFiles::IsKept(const std::wstring& path) const {
  for (const Entry& entry : entries_) {
    if (IsSamePath(entry.keptAt, path)) return true;
  }
  return false;
}

void KeptFiles::Restore() {
  // Removed folders were noted deepest first; made again the other way round.
  for (auto it = removedFolders_.rbegin(); it != removedFolders_.rend(); ++it) CreateFolderTree(*it);
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const std::wstring folder = RealContainingFolder(it->original);
    if (!folder.empty()) CreateFolderTree(folder);
    if (!MoveFileExW(it->keptAt.c_str(), it->original.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
      log_.FileFailed(FileAction::kMove, it->keptAt, GetLastError());
  }
  entries_.clear();
  removedFolders_.clear();
  ReleaseAreas(false);
}

void KeptFiles::Discard() {
  for (const Entry& entry : entries_) {
    if (DeleteKept(entry.keptAt)) continue;
    log_.FileFailed(FileAction::kDelete, entry.keptAt, GetLastError());
    // A copy in a hidden folder must not outlive the installation; a file
    // the caller moved aside stays where it is.
    for (const Area& area : areas_) {
      const std::wstring& hidden = area.hiddenFolder;
      if (!hidden.empty() && entry.keptAt.size() > hidden.size() &&
          IsSamePath(entry.keptAt.substr(0, hidden.size()), hidden)) {
        MoveFileExW(entry.keptAt.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        break;
      }
    }
  }
  entries_.clear();
  removedFolders_.clear();
  ReleaseAreas(true);
}

void KeptFiles::ReleaseAreas(bool removeLeftFolders) {
  for (Area& area : areas_) {
    if (area.hiddenFolder.empty()) continue;
    area.owner.reset();
    DeleteFileW(Joined(area.hiddenFolder, kOwnerFile).c_str());
    // What could not be put back stays; a later successful install removes
    // it with the folders of killed runs.
    if (!RemoveDirectoryW(area.hiddenFolder.c_str()) && removeLeftFolders) {
      MoveFileExW(area.hiddenFolder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
  }
  if (removeLeftFolders) {
    for (const Area& area : areas_) RemoveLeftHiddenFolders(area.nearFolder);
  }
  areas_.clear();
}

void KeptFiles::RemoveFoldersOfKilledRuns(const std::wstring& nearFolder) { RemoveLeftHiddenFolders(nearFolder); }
