#!/usr/bin/env bash
# Configures and builds both trees of the same sources, each with its tests:
# the 32-bit deliverables in build/ (build/bin) and the x86-64 build in
# build/x86_64. Both are built on every machine, so that what fails to
# compile in one width fails everywhere; the tests run in the one that
# Wine can run here (scripts/env.sh). CORVANE_ONLY_RUN_TREE=1 builds only
# that one, for quicker turns during development.
set -euo pipefail
source "$(dirname "$0")/env.sh"
jobs=${CORVANE_JOBS:-$(nproc)}

configure_and_build() { # dir toolchain
  local dir=$1 toolchain=$2
  # Configured every time (quick once cached), so that areas added to the
  # tree since the last run are picked up.
  cmake -S "$corvane_root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$corvane_root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCORVANE_DEPS_CACHE="$CORVANE_DEPS_CACHE" -DCORVANE_BUILD_TESTS=ON \
    -DCORVANE_NATIVE_PACK="$CORVANE_BUILD_DIR/native/bin/corvane-pack" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

if [ "$CORVANE_RUN_ARCH" = i686 ] || [ "${CORVANE_ONLY_RUN_TREE:-0}" != 1 ]; then
  configure_and_build "$CORVANE_BUILD_DIR" mingw-i686.cmake
fi
if [ "$CORVANE_RUN_ARCH" = x86_64 ] || [ "${CORVANE_ONLY_RUN_TREE:-0}" != 1 ]; then
  configure_and_build "$CORVANE_BUILD_DIR/x86_64" mingw-x86_64.cmake
fi

# The packer for this machine (build/native/bin/corvane-pack), from the same
# sources: release engineers pack and inspect installers without Wine.
bash "$(dirname "$0")/native.sh" build
