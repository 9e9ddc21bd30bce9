#include "setup/engine/recovery/hidden_folder.h"

#include "setup/engine/recovery/run_journal.h"
#include "setup/engine/run_log_text.h"
#include "setup/package/install_paths.h"
#include "sys/files/file_state.h"
#include "sys/files/relative_open.h"
#include "sys/files/tree_removal.h"
#include "sys/security/folder_security.h"
#include "sys/text/number_text.h"

namespace {

const wchar_t kOwnerFile[] = L"owner";
const wchar_t kHiddenSuffix[] = L".kept";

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

}  // namespace

std::wstring JoinedPath(const std::wstring& folder, const std::wstring& name) {
  return (!folder.empty() && folder.back() == L'\\') ? folder + name : folder + L"\\" + name;
}


std::wstring OwnerFilePath(const std::wstring& hiddenFolder) { return JoinedPath(hiddenFolder, kOwnerFile); }

HiddenFolder MakeHiddenFolder(const std::wstring& nearFolder) {
  std::wstring parent, name;
  SplitFolder(nearFolder, parent, name);
  // A name nobody can make beforehand, and rights nobody else has: the
  // copies are put back by the elevated installer, so another user must not
  // be able to swap them.
  HiddenFolder made;
  std::wstring hidden;
  for (int attempt = 0; !parent.empty() && hidden.empty() && attempt < 8; ++attempt) {
    const std::wstring random = RandomHexText(16);
    if (random.empty()) break;
    const std::wstring candidate = JoinedPath(parent, L"~" + name + L"-" + random + kHiddenSuffix);
    // Owned by Administrators, so that a later start can tell it from a
    // folder an unelevated program made (where the owner cannot be set so,
    // the list alone).
    if (CreateFolderWithRights(candidate, kInstallerOwnSddl) ||
        (GetLastError() == ERROR_INVALID_OWNER && CreateFolderWithRights(candidate, kAdministratorsOnlySddl))) {
      hidden = candidate;
    }
  }
  if (!hidden.empty()) {
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Held open without letting anyone delete it: the mark of a live run.
    made.owner.reset(CreateFileW(OwnerFilePath(hidden).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (made.owner) {
      made.path = hidden;
    } else {
      RemoveDirectoryW(hidden.c_str());
    }
  }
  return made;
}

namespace {

// The hidden folder at `path`, held without delete sharing (it cannot be
// renamed or swapped for a link while it is held), when it is the
// installer's own: a plain folder that only administrators can have made
// and can change. Nothing in it can then be swapped after the check.
UniqueFile HoldInstallersOwnFolder(const std::wstring& path) {
  UniqueFile folder(CreateFileW(path.c_str(), READ_CONTROL | FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!folder || !GetFileInformationByHandle(folder.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !IsAdministratorsOnlyFolder(folder.get())) {
    return UniqueFile();
  }
  return folder;
}

// Makes the owner file of an ended run's folder this start's own; an
// invalid handle while a live run holds it.
UniqueFile ClaimOwnerFile(HANDLE folder) {
  RelativeOpen existing;
  existing.access = DELETE;
  existing.share = FILE_SHARE_READ;
  existing.options = kNtNonDirectoryFile;
  // Its run still goes while it holds the owner file open: the open for
  // deletion fails then.
  if (UniqueFile old = OpenRelative(folder, kOwnerFile, existing)) {
    if (!MarkForDeletion(old.get())) return UniqueFile();
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return UniqueFile();
  }
  RelativeOpen fresh;
  fresh.access = GENERIC_WRITE;
  fresh.share = FILE_SHARE_READ;
  fresh.disposition = kNtFileCreate;
  fresh.options = kNtNonDirectoryFile;
  return OpenRelative(folder, kOwnerFile, fresh);
}

}  // namespace

bool IsNamedAsHiddenFolder(const std::wstring& entry, const std::wstring& nearName) {
  const std::wstring prefix = L"~" + nearName + L"-", suffix = kHiddenSuffix;
  return entry.size() > prefix.size() + suffix.size() && _wcsnicmp(entry.c_str(), prefix.c_str(), prefix.size()) == 0 &&
         _wcsicmp(entry.c_str() + entry.size() - suffix.size(), suffix.c_str()) == 0;
}

std::vector<EndedRunFolder> ClaimFoldersOfEndedRuns(const std::wstring& nearFolder, IRunLog& log) {
  std::vector<EndedRunFolder> claimed;
  std::wstring parent, name;
  SplitFolder(nearFolder, parent, name);
  if (parent.empty()) return claimed;
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(JoinedPath(parent, L"~" + name + L"-*" + kHiddenSuffix).c_str(), &found));
  if (!search) return claimed;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    EndedRunFolder ended;
    ended.path = JoinedPath(parent, found.cFileName);
    // One that another account or an unelevated program made under such a
    // name is theirs, and not for an elevated program to empty or obey.
    ended.folder = HoldInstallersOwnFolder(ended.path);
    if (!ended.folder) {
      log.Step(L"hidden folder " + Quoted(ended.path), L"not the installer's own: left alone");
      continue;
    }
    ended.owner = ClaimOwnerFile(ended.folder.get());
    if (ended.owner) claimed.push_back(std::move(ended));
  } while (FindNextFileW(search.get(), &found));
  return claimed;
}

void RemoveFoldersOfKilledRuns(const std::wstring& nearFolder) {
  for (EndedRunFolder& ended : ClaimFoldersOfEndedRuns(nearFolder)) {
    // A record is settled at the next start, which puts its copies back.
    if (FileOrFolderExists(RunRecordPath(ended.path))) continue;
    ended.owner.reset();
    ended.folder.reset();
    DeleteTreeWithoutFollowingLinks(ended.path);
  }
}
