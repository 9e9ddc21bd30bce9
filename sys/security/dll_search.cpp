#include "sys/security/dll_search.h"

#include <delayimp.h>

#include <string>

namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

bool IsSideBySide(const char* name) { return lstrcmpiA(name, "comctl32.dll") == 0; }

FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || !info || !info->szDll || IsSideBySide(info->szDll)) return nullptr;
  std::wstring name;
  for (const char* c = info->szDll; *c; ++c) name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return reinterpret_cast<FARPROC>(LoadSystemLibrary(name.c_str()));
}

}  // namespace

// Consulted by the delay-load helper before it loads a DLL.
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;  // declared extern "C" by <delayimp.h>

void RestrictDllSearchToSystem32() {
  // Looked up at run time: Vista and 7 have it only with a later update.
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  const std::wstring file = name ? name : L"";
  if (file.empty() || file.find_first_of(L"\\/:") != std::wstring::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  // A full path is never searched for; its own imports come from its folder.
  return LoadLibraryExW((std::wstring(folder, length) + L'\\' + file).c_str(), nullptr,
                        LOAD_WITH_ALTERED_SEARCH_PATH);
}
