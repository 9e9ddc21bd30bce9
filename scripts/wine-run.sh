#!/usr/bin/env bash
# Runs one Windows program under the build folder's private Wine prefix and
# returns its exit code. CMake uses it as the cross-compiling emulator, so
# ctest runs every test program through it.
source "$(dirname "$0")/env.sh"
exec "$CORVANE_WINE" "$@"
