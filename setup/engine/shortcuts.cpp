#include "setup/engine/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "setup/engine/product_places.h"
#include "setup/package/install_paths.h"
#include "sys/files/file_state.h"
#include "sys/files/known_folders.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/com_apartment.h"
#include "sys/system/os_version.h"
#include "sys/system/shell_links.h"

using Microsoft::WRL::ComPtr;

namespace {

std::wstring TargetOf(const InstallJob& job, const ShortcutEntry& entry) {
  return job.installFolder + L"\\" + WithBackslashes(entry.file);
}

}  // namespace

void CreateDesktopShortcuts(const InstallJob& job, const PackageConfig& package) {
  for (const ShortcutEntry& entry : package.desktop) {
    const std::wstring target = TargetOf(job, entry);
    if (!entry.name.empty() && !entry.file.empty() && FileOrFolderExists(target)) CreateDesktopShortcut(entry.name, target);
  }
}

void CreateQuickLaunchShortcutsAndPins(const InstallJob& job, const PackageConfig& package) {
  for (const ShortcutEntry& entry : package.taskbar) {
    const std::wstring target = TargetOf(job, entry);
    if (entry.name.empty() || entry.file.empty() || !FileOrFolderExists(target)) continue;
    CreateQuickLaunchShortcut(entry.name, target);
    if (IsNt6OrLater()) {
      const std::wstring link = ShortcutPath(GetQuickLaunchFolder(), entry.name);
      ShellExecuteW(nullptr, L"taskbarpin", link.c_str(), nullptr, nullptr, 0);
    }
  }
}

void CreateStartMenuShortcuts(const InstallJob& job, const PackageConfig& package) {
  const std::wstring folder = StartMenuFolder();
  if (folder.empty()) return;
  CreateFolderTree(folder);
  // One apartment for all links: the multithreaded one, which makes no
  // window (see CreateShortcut).
  const ComApartment apartment(COINIT_MULTITHREADED);
  for (const ShortcutEntry& entry : package.desktop) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(__uuidof(ShellLink), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) continue;
    link->SetPath(TargetOf(job, entry).c_str());
    link->SetDescription(entry.name.c_str());
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(link.As(&file))) file->Save(ShortcutPath(folder, entry.name).c_str(), TRUE);
  }
}

void UnpinTaskbarLinks(const PackageConfig& package) {
  for (const ShortcutEntry& entry : package.taskbar) {
    if (entry.name.empty()) continue;
    const std::wstring link = ShortcutPath(GetQuickLaunchFolder(), entry.name);
    if (FileOrFolderExists(link)) UnpinFromTaskbar(link);
  }
}

void UnpinFromTaskbar(const std::wstring& link) {
  if (IsNt6OrLater()) ShellExecuteW(nullptr, L"taskbarunpin", link.c_str(), nullptr, nullptr, 0);
}
