#!/usr/bin/env bash
# Renders the skin packed into Corvane.exe to PNG files, so that a person can
# look at it: every control of the skin, made by the real control classes, in
# each of its visual states (control-*.png), a real framed 528 x 348 window
# with its four shadow windows (frame-shadows.png), and each installer page
# composed in the window with frame and shadow (install-*.png,
# uninstall-*.png). Pictures go to <run build folder>/skin-preview.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
CORVANE_SKIP_DELIVERABLES=1 bash "$here/build.sh" >/dev/null

out="$CORVANE_RUN_BUILD_DIR/skin-preview"
rm -rf "$out"
mkdir -p "$out"

cleanup() { [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
source "$here/xvfb.sh"

# A prefix of its own, set up like a Chinese system, whose icon-title font
# (the toolkit's default font) has Chinese glyphs; Wine's default has none.
export WINEPREFIX="$CORVANE_BUILD_DIR/wineprefix-preview-$CORVANE_RUN_ARCH"
if [ ! -d "$WINEPREFIX" ]; then
  echo "skin-preview: creating the Wine prefix $WINEPREFIX"
  "$CORVANE_WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
  # LOGFONTW: height -12, weight 400, GB2312, "WenQuanYi Micro Hei".
  icon_font=$(python3 -c '
import struct
face = "WenQuanYi Micro Hei".encode("utf-16-le").ljust(64, b"\0")
print(struct.pack("<lllll8B", -12, 0, 0, 0, 400, 0, 0, 0, 134, 0, 0, 5, 0).hex() + face.hex())')
  "$CORVANE_WINE" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v IconFont /t REG_BINARY \
    /d "$icon_font" /f >/dev/null 2>&1 </dev/null
  "$CORVANE_WINESERVER" -w
fi
trap 'cleanup; "$CORVANE_WINESERVER" -k >/dev/null 2>&1 || true' EXIT

"$CORVANE_WINE" "$CORVANE_RUN_BUILD_DIR/tests/skin_preview.exe" "$("$CORVANE_WINE" winepath -w "$out" 2>/dev/null)"
ls "$out"
