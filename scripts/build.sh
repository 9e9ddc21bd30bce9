#!/usr/bin/env bash
# Configures and builds: the 32-bit deliverables in build/ (build/bin), and,
# where 32-bit Wine cannot run on this machine, a 64-bit tree of the same
# sources in build/x86_64 for running the tests and the demo.
set -euo pipefail
source "$(dirname "$0")/env.sh"
jobs=${CORVANE_JOBS:-$(nproc)}

configure_and_build() { # dir toolchain tests(ON|OFF)
  local dir=$1 toolchain=$2 tests=$3
  # Configured every time (quick once cached), so that areas added to the
  # tree since the last run are picked up.
  cmake -S "$corvane_root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$corvane_root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCORVANE_DEPS_CACHE="$CORVANE_DEPS_CACHE" -DCORVANE_BUILD_TESTS="$tests" \
    -DCORVANE_NATIVE_PACK="$CORVANE_BUILD_DIR/native/bin/corvane-pack" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

if [ "$CORVANE_RUN_ARCH" = i686 ]; then
  configure_and_build "$CORVANE_BUILD_DIR" mingw-i686.cmake ON
else
  # CORVANE_SKIP_DELIVERABLES=1 skips the 32-bit tree during development.
  [ "${CORVANE_SKIP_DELIVERABLES:-0}" = 1 ] || configure_and_build "$CORVANE_BUILD_DIR" mingw-i686.cmake OFF
  configure_and_build "$CORVANE_RUN_BUILD_DIR" mingw-x86_64.cmake ON
fi

# The packer for this machine (build/native/bin/corvane-pack), from the same
# sources: release engineers pack and inspect installers without Wine.
bash "$(dirname "$0")/native.sh" build
