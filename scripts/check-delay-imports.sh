#!/usr/bin/env bash
# Checks every delay-loaded import of the programs in the given bin folders
# (default: the 32-bit deliverables and, when built, the x86-64 tree), without
# running them:
# - each slot of a delay-load address table starts out pointing at its own
#   thunk (a "load, then jump" stub in an executable section that names that
#   slot), so that the first call through the slot, however the caller's
#   header declared the function, binds it; a slot that holds 0 or points
#   elsewhere makes that first call jump to nowhere;
# - each function is exported by the DLL it is taken from (Wine's DLL of the
#   same architecture), so the binding finds it;
# - a program that asks for administrator rights imports none of the
#   delay-loaded DLLs at load time, which would undo the delay.
# The linker does not fill the delay-import directory entry, so the
# descriptors are found by their shape. Fails with the program, DLL and
# function name.
set -euo pipefail
source "$(dirname "$0")/env.sh"
folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
  for dir in "$CORVANE_BUILD_DIR/bin" "$CORVANE_BUILD_DIR/x86_64/bin"; do
    [ -d "$dir" ] && folders+=("$dir")
  done
  [ ${#folders[@]} -gt 0 ] || { echo "check-delay-imports: nothing built in $CORVANE_BUILD_DIR" >&2; exit 1; }
fi
delayed=$(sed -n 's/^set(CORVANE_DELAY_LOADED_LIBRARIES \(.*\))$/\1/p' "$corvane_root/cmake/delay_imports.cmake")
[ -n "$delayed" ] || { echo "check-delay-imports: no delay-loaded library list in cmake/delay_imports.cmake" >&2; exit 1; }
exec python3 "$corvane_root/tools/delay_imports.py" --delayed "$delayed" "${folders[@]}"
