#include "setup/engine/install_folder.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "setup/engine/install_worker.h"
#include "setup/engine/recovery/hidden_folder.h"
#include "setup/package/install_paths.h"
#include "sys/files/known_folders.h"
#include "sys/security/folder_security.h"
#include "sys/text/text_trim.h"

std::wstring InstallFolderBelow(const std::wstring& base) { return base + L"\\Orvell\\ZanticGC"; }

std::wstring InstallFolderForChosenFolder(const std::wstring& chosen) {
  std::wstring folder = TrimWhiteSpace(chosen);
  if (!folder.empty() && folder.back() == L'\\') return folder + L"Orvell\\ZanticGC";
  return InstallFolderBelow(folder);
}

bool HasUsableRoot(const std::wstring& folder) {
  if (folder.empty()) return false;
  std::wstring root = folder;
  root.resize(root.size() + 1);  // PathStripToRootW writes in place
  if (!PathStripToRootW(&root[0])) return false;
  // "D:\Games" is stripped to "D:\" and passes; "\Games" is stripped to a lone "\", which names no
  // drive, and fails.
  return wcslen(root.c_str()) >= 2;
}

std::wstring InitialInstallFolder(const std::wstring& folderArgument) {
  if (!folderArgument.empty()) return InstallFolderBelow(folderArgument);
  std::wstring registered = RegisteredUninstaller();
  if (!registered.empty()) {
    PathRemoveFileSpecW(&registered[0]);
    // The call above only writes a terminator into the buffer, so the string must be cut to match
    // or the old file name would stay behind it.
    registered.resize(wcslen(registered.c_str()));
    const DWORD attributes = GetFileAttributesW(registered.c_str());
    if (!registered.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return registered;
  }
  return InstallFolderBelow(GetProgramFilesFolder());
}

namespace {

// The installation folder, checked again on the handle that is then kept,
// with the program folder's access list (written only when it differs; on
// the folder alone, its files getting the inherited entries as the system
// passes them on).
FolderReadiness SecureInstallFolder(const std::wstring& path, UniqueFile* held) {
  UniqueFile folder(CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!folder || !GetFileInformationByHandle(folder.get(), &info)) return FolderReadiness::NotTrusted;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !HasTrustedOwner(folder.get())) {
    return FolderReadiness::NotTrusted;
  }
  if (!GiveProgramFolderRights(folder.get())) return FolderReadiness::NotTrusted;
  if (held) *held = std::move(folder);
  return FolderReadiness::Ready;
}

// The folder that holds the installation folder, there already, with
// nothing in it but an empty or missing installation folder (and the
// hidden folders of ended runs): what a run leaves that ended after it made
// the folders on its way and before its record could tell (or an uninstall
// that could not remove it). It is told as made, so that it goes again
// once empty, as a folder made now would, rather than staying for good;
// it goes only when empty, so nothing of anyone's goes with it.
bool HoldsOnlyAnEmptyInstallFolder(const std::wstring& holder, const std::wstring& installName) {
  const std::wstring installFolder = JoinedPath(holder, installName);
  const DWORD attributes = GetFileAttributesW(installFolder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !PathIsDirectoryEmptyW(installFolder.c_str())))
    return false;
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(JoinedPath(holder, L"*").c_str(), &found));
  if (!search) return false;
  do {
    const wchar_t* name = found.cFileName;
    const bool hiddenFolder =
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsNamedAsHiddenFolder(name, installName);
    if (wcscmp(name, L".") != 0 && wcscmp(name, L"..") != 0 && _wcsicmp(name, installName.c_str()) != 0 && !hiddenFolder)
      return false;
  } while (FindNextFileW(search.get(), &found));
  return true;
}

}  // namespace

FolderReadiness PrepareInstallFolder(const std::wstring& folder, UniqueFile* held,
                                     std::vector<std::wstring>* madeAbove) {
  if (madeAbove) madeAbove->clear();
  if (!HasUsableRoot(folder)) return FolderReadiness::NoRoot;
  wchar_t full[MAX_PATH * 2];
  const DWORD length = GetFullPathNameW(WithBackslashes(folder).c_str(), MAX_PATH * 2, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 2) return FolderReadiness::NoRoot;
  const wchar_t* rest = PathSkipRootW(full);
  if (!rest) return FolderReadiness::NoRoot;
  std::wstring path(static_cast<const wchar_t*>(full), rest);
  std::vector<std::wstring> components;
  for (const wchar_t* at = rest; *at;) {
    const wchar_t* end = wcschr(at, L'\\');
    if (!end) end = at + wcslen(at);
    if (end > at) components.emplace_back(at, end);
    at = *end ? end + 1 : end;
  }
  for (size_t i = 0; i < components.size(); ++i) {
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += components[i];
    const bool productFolder = i + 2 >= components.size();
    bool made = false;
    const FolderTrust trust = MakeOrInspectFolder(path, productFolder ? kProgramFolderSddl : nullptr, &made);
    if (trust == FolderTrust::Missing) return FolderReadiness::NotCreatable;
    if (trust != FolderTrust::Trusted) return FolderReadiness::NotTrusted;
    const bool above = i + 1 < components.size();
    if (!made && above && productFolder) made = HoldsOnlyAnEmptyInstallFolder(path, components.back());
    if (made && madeAbove && above) madeAbove->insert(madeAbove->begin(), path);
  }
  return SecureInstallFolder(path, held);
}

const wchar_t* FolderRefusalText(FolderReadiness readiness) {
  switch (readiness) {
    case FolderReadiness::Ready: return L"ready";
    case FolderReadiness::NoRoot: return L"refused: it has no drive or share root";
    case FolderReadiness::NotCreatable: return L"refused: it cannot be created";
    case FolderReadiness::NotTrusted:
      return L"refused: a folder on the way is a junction or link, or belongs to another user";
  }
  return L"refused";
}
