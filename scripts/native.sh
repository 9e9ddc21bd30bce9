#!/usr/bin/env bash
# The pure code built for this (Linux) machine, apart from the cross build:
#   scripts/native.sh build      build/native: the host packer corvane-pack
#                                (build/native/bin/corvane-pack) and its tests
#   scripts/native.sh sanitize   build/native-san: the same and the pure unit
#                                tests with AddressSanitizer and
#                                UndefinedBehaviorSanitizer, and the fuzz targets
#   scripts/native.sh test       both built, and their tests run (no Wine)
set -euo pipefail
source "$(dirname "$0")/env.sh"
jobs=${CORVANE_JOBS:-$(nproc)}
plain=$CORVANE_BUILD_DIR/native
san=$CORVANE_BUILD_DIR/native-san

build_plain() {
  cmake -S "$corvane_root/native" -B "$plain" -DCMAKE_BUILD_TYPE=Release \
    -DCORVANE_DEPS_CACHE="$CORVANE_DEPS_CACHE" >/dev/null
  cmake --build "$plain" -j "$jobs"
}

build_san() {
  CC=clang CXX=clang++ cmake -S "$corvane_root/native" -B "$san" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_SANITIZE=ON -DCORVANE_DEPS_CACHE="$CORVANE_DEPS_CACHE" >/dev/null
  cmake --build "$san" -j "$jobs"
}

case "${1:-build}" in
  build) build_plain ;;
  sanitize) build_san ;;
  test)
    build_plain
    build_san
    (cd "$plain" && ctest --output-on-failure -j "$jobs")
    (cd "$san" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
    ;;
  *) echo "usage: native.sh [build|sanitize|test]" >&2; exit 2 ;;
esac
