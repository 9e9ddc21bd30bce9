#include "sys/dll_search.h"

#include <windows.h>

#include <delayimp.h>

#include <string>

namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

bool IsSideBySide(const char* name) { return lstrcmpiA(name, "comctl32.dll") == 0; }

FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || !info || !info->szDll || IsSideBySide(info->szDll)) return nullptr;
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(folder, length);
  path += L'\\';
  for (const char* c = info->szDll; *c; ++c) path += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  // A full path is never searched for; its own imports come from its folder.
  return reinterpret_cast<FARPROC>(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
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
