#include "sys/system/shell_links.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include <cwchar>

#include "sys/files/known_folders.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/com_apartment.h"

using Microsoft::WRL::ComPtr;

namespace {

std::wstring WorkingFolderOf(const std::wstring& target) {
  if (PathIsDirectoryW(target.c_str())) return target;
  std::wstring folder = target;
  PathRemoveFileSpecW(folder.data());  // keeps the backslash of a root: "C:\"
  folder.resize(wcslen(folder.c_str()));
  return folder;
}

bool SaveShellLink(const std::wstring& target, const std::wstring& shortcutFile) {
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(__uuidof(ShellLink), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return false;
  ComPtr<IPersistFile> file;
  if (FAILED(link.As(&file))) return false;
  if (FAILED(link->SetPath(target.c_str()))) return false;
  if (FAILED(link->SetWorkingDirectory(WorkingFolderOf(target).c_str()))) return false;
  return SUCCEEDED(file->Save(shortcutFile.c_str(), TRUE));
}

bool CreateShortcutIn(const std::wstring& folder, const std::wstring& name, const std::wstring& target) {
  std::wstring path = ShortcutPath(folder, name);
  return !path.empty() && CreateShortcut(target, path);
}

bool DeleteShortcutIn(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = ShortcutPath(folder, name);
  return !path.empty() && DeleteFileQuietly(path);
}

}  // namespace

std::wstring ShortcutPath(const std::wstring& folder, const std::wstring& name) {
  return JoinToFolder(folder, name + L".lnk");
}

bool CreateShortcut(const std::wstring& target, const std::wstring& shortcutFile) {
  if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  // A thread already in another apartment can still use the link object.
  // The multithreaded apartment has no hidden window: a thread that had
  // none gets none, and a run without windows neither starts nor waits for
  // the system's desktop process.
  const ComApartment apartment(COINIT_MULTITHREADED);
  return SaveShellLink(target, shortcutFile);
}

bool CreateQuickLaunchShortcut(const std::wstring& name, const std::wstring& target) {
  return CreateShortcutIn(GetQuickLaunchFolder(), name, target);
}

bool CreateDesktopShortcut(const std::wstring& name, const std::wstring& target) {
  return CreateShortcutIn(GetDesktopFolder(true), name, target);
}

bool DeleteDesktopShortcut(const std::wstring& name) {
  DeleteShortcutIn(GetDesktopFolder(false), name);
  return DeleteShortcutIn(GetDesktopFolder(true), name);
}

bool DeleteQuickLaunchShortcut(const std::wstring& name) {
  return DeleteShortcutIn(GetQuickLaunchFolder(), name);
}
