#!/usr/bin/env bash
# The check that system DLLs are loaded only through LoadSystemLibrary passes
# on the project's own sources, fails, naming file and line, on small trees
# that load a DLL by name another way, and passes a tree where the call lies
# in a comment, a string or the helper itself.
set -euo pipefail
checker=$1
source_root=$2
source "$(dirname "$0")/checker_cases.sh"

python3 "$checker" "$source_root"

tree() {  # tree <name> <file> <text>: one file holding the text
  mkdir -p "$work/$1/$(dirname "$2")"
  printf '%s\n' "$3" >"$work/$1/$2"
}

tree gdiplus setup/window/image.cpp $'#include <windows.h>\n\nvoid Start() { LoadLibraryW(L"gdiplus.dll"); }'
expect_fault gdiplus "setup/window/image.cpp:3: LoadLibraryW loads a DLL by itself"
tree winhttp net/proxy.cpp 'HMODULE m = LoadLibraryExA ("winhttp.dll", nullptr, 0);'
expect_fault winhttp "net/proxy.cpp:1: LoadLibraryExA loads a DLL by itself"
tree plain ui/skin.cpp $'/* a comment\n spanning lines */\nauto m = ::LoadLibrary(name);'
expect_fault plain "ui/skin.cpp:3: LoadLibrary loads a DLL by itself"

tree quiet sys/security/dll_search.cpp 'HMODULE LoadSystemLibrary(const wchar_t* n) { return LoadLibraryExW(n, nullptr, 0); }'
tree quiet sys/notes.cpp $'// LoadLibraryW(L"version.dll") would search the program\'s folder\nconst char* text = "LoadLibraryW(";'
tree quiet launcher/zantic_app.cpp 'LoadLibraryW(L"Hubframe.dll");'
python3 "$checker" "$work/quiet" || { echo "FAIL: the helper, comments, strings or another program were reported"; exit 1; }
echo "ok: quiet"
