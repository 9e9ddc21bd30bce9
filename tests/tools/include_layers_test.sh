#!/usr/bin/env bash
# The include-layer check passes on the project's own sources, and fails, naming
# the include, on small trees that break each rule: an include upwards, a
# toolkit header in an engine, and two modules that include one another.
set -euo pipefail
checker=$1
source_root=$2
source "$(dirname "$0")/checker_cases.sh"

python3 "$checker" "$source_root"

tree() {  # tree <name> <file> <include>...: one file with the given includes
  local root=$work/$1 file=$2
  shift 2
  mkdir -p "$root/$(dirname "$file")"
  : >"$root/$file"
  for included in "$@"; do echo "#include \"$included\"" >>"$root/$file"; done
}

tree window-up setup/window/installer_window.cpp setup/app/start_up.h sys/base/lock.h
expect_fault window-up "setup/window/installer_window.cpp: includes setup/app/start_up.h"
tree engine-toolkit setup/engine/engine_host.h ui/core/lock.h
expect_fault engine-toolkit "setup/engine may not include ui"
tree package-engine setup/package/package_reader.cpp setup/engine/install_worker.h
expect_fault package-engine "setup/package may not include setup/engine"
tree text-files sys/text/utf8_text.cpp sys/text/utf8_text.h sys/files/file_state.h
expect_fault text-files "sys/text/utf8_text.cpp: includes sys/files/file_state.h (sys/text may not include sys/files)"
tree circle setup/engine/a.h setup/engine/b.h
tree circle setup/engine/b.cpp setup/engine/b.h setup/engine/a.h
expect_fault circle "setup/engine/a -> setup/engine/b; setup/engine/b -> setup/engine/a"
