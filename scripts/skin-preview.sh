#!/usr/bin/env bash
# Renders the skin packed into Corvane.exe to PNG files, so that a person can
# look at it: every control of the skin, made by the real control classes, in
# each of its visual states (control-*.png), a real framed 528 x 348 window
# with its four shadow windows (frame-shadows.png), and each installer page
# composed in the window with frame and shadow (install-*.png,
# uninstall-*.png); and the list and bar controls, which that skin does not
# use, from the test skin of tests/ui/list_skin.cpp (lists-*.png). Pictures
# go to <run build folder>/skin-preview.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
CORVANE_ONLY_RUN_TREE=1 bash "$here/build.sh" >/dev/null

out="$CORVANE_RUN_BUILD_DIR/skin-preview"
rm -rf "$out"
mkdir -p "$out"

cleanup() { [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
source "$here/xvfb.sh"

source "$here/cjk-prefix.sh"
trap 'cleanup; "$CORVANE_WINESERVER" -k >/dev/null 2>&1 || true' EXIT

"$CORVANE_WINE" "$CORVANE_RUN_BUILD_DIR/tests/skin_preview.exe" "$("$CORVANE_WINE" winepath -w "$out" 2>/dev/null)"
ls "$out"
