#include "setup/window/folder_picker.h"

#include <shlobj.h>
#include <wrl/client.h>

bool BrowseForFolder(HWND owner, std::wstring& path) {
  path.clear();
  Microsoft::WRL::ComPtr<IMalloc> allocator;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) return false;

  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = L"";
  // BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE
  info.ulFlags = 0x59;
  if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info)) {
    wchar_t folder[MAX_PATH] = {};
    if (SHGetPathFromIDListW(chosen, folder)) path = folder;
    allocator->Free(chosen);
  }
  return !path.empty();
}
