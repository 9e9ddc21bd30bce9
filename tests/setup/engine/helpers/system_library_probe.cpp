// Loads system DLLs the way the elevated programs do, without restricting
// the DLL search first (as on a system without SetDefaultDllDirectories):
//   system_library_probe <name>...      through LoadSystemLibrary
//   system_library_probe --bare <name>  by name, as a control
// and prints the full path of each module loaded, one per line (UTF-8).
// Exit code 0 when every one loaded, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "sys/security/dll_search.h"

int wmain(int argc, wchar_t** argv) {
  const bool bare = argc > 1 && std::wcscmp(argv[1], L"--bare") == 0;
  int result = argc > (bare ? 2 : 1) ? 0 : 1;
  for (int i = bare ? 2 : 1; i < argc; ++i) {
    const HMODULE module = bare ? LoadLibraryW(argv[i]) : LoadSystemLibrary(argv[i]);
    wchar_t path[MAX_PATH] = {};
    if (!module || !GetModuleFileNameW(module, path, MAX_PATH)) {
      result = 1;
      continue;
    }
    char utf8[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
  }
  return result;
}
