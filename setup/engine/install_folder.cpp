// The engines' headers need Windows Sockets before the other Windows headers.
#include <winsock2.h>

#include "setup/engine/install_folder.h"

#include <windows.h>
#include <shlwapi.h>

#include "setup/engine/install_worker.h"
#include "sys/known_folders.h"
#include "sys/shell_file_ops.h"
#include "sys/text_trim.h"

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
  return wcslen(root.c_str()) >= 2;
}

std::wstring InitialInstallFolder(const std::wstring& folderArgument) {
  if (!folderArgument.empty()) return InstallFolderBelow(folderArgument);
  std::wstring registered = RegisteredUninstaller();
  if (!registered.empty()) {
    PathRemoveFileSpecW(&registered[0]);
    registered.resize(wcslen(registered.c_str()));
    const DWORD attributes = GetFileAttributesW(registered.c_str());
    if (!registered.empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return registered;
  }
  return InstallFolderBelow(GetProgramFilesFolder());
}

bool PrepareInstallFolder(const std::wstring& folder) { return HasUsableRoot(folder) && CreateFolderTree(folder); }
