# Sourced: points WINEPREFIX at a prefix of its own set up like a Chinese
# system, whose icon-title font (the toolkit's default font) has Chinese
# glyphs; Wine's default font has none. Made on first use.
export WINEPREFIX="$CORVANE_BUILD_DIR/wineprefix-preview-$CORVANE_RUN_ARCH"
if [ ! -d "$WINEPREFIX" ]; then
  echo "creating the Wine prefix $WINEPREFIX"
  "$CORVANE_WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
  # LOGFONTW: height -12, weight 400, GB2312, "WenQuanYi Micro Hei".
  icon_font=$(python3 -c '
import struct
face = "WenQuanYi Micro Hei".encode("utf-16-le").ljust(64, b"\0")
print(struct.pack("<lllll8B", -12, 0, 0, 0, 400, 0, 0, 0, 134, 0, 0, 5, 0).hex() + face.hex())')
  # The message boxes' font as well.
  for name in IconFont MessageFont; do
    "$CORVANE_WINE" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v $name /t REG_BINARY \
      /d "$icon_font" /f >/dev/null 2>&1 </dev/null
  done
  "$CORVANE_WINESERVER" -w
fi
