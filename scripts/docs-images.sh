#!/usr/bin/env bash
# Makes the pictures of docs/images/: every page of both wizards, as a
# person sees them (the real Corvane.exe driven with clicks under a virtual
# display, each picture cropped to the window with its shadows, by
# scripts/installer_gui.py), the toolkit's controls in each of their states
# (drawn by the real control classes from the skins, tests/skin_preview.exe),
# and the performance chart, drawn with gnuplot
# from docs/images/performance.dat (the ratios of a `scripts/bench.sh
# --sweep`; edit that file with a new sweep's table and run this again: the
# chart needs no benchmark). Each PNG stays under 200 KB.
#   scripts/docs-images.sh            pictures and chart
#   scripts/docs-images.sh --chart    the chart alone
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
images=$root/docs/images

chart() {
  gnuplot <<EOF_PLOT
set terminal png size 760,420 font "DejaVu Sans,11"
set output "$images/performance.png"
set title "Quiet install and uninstall: Corvane's time / NSIS's time (lower is faster)"
set ylabel "ours / NSIS"
set xlabel "files in the product"
set logscale x
set xtics ("107" 107, "1,000" 1000, "5,000" 5000)
set yrange [0:1.4]
set key bottom left
set grid ytics
set style data linespoints
plot 1 title "NSIS" with lines dashtype 2 lc rgb "#888888", \
  "$images/performance.dat" using 1:(\$2 == 1 ? \$3 : 1/0) title "install, 54 MB" lw 2 pt 7, \
  "$images/performance.dat" using 1:(\$2 == 4 ? \$3 : 1/0) title "install, 218 MB" lw 2 pt 5, \
  "$images/performance.dat" using 1:(\$2 == 1 ? \$4 : 1/0) title "uninstall, 54 MB" lw 2 pt 6, \
  "$images/performance.dat" using 1:(\$2 == 4 ? \$4 : 1/0) title "uninstall, 218 MB" lw 2 pt 4
EOF_PLOT
  echo "docs-images: $images/performance.png"
}

bash "$here/bootstrap.sh" >/dev/null
if [ "${1:-}" = --chart ]; then
  chart
  exit 0
fi
source "$here/env.sh"
CORVANE_ONLY_RUN_TREE=1 bash "$here/build.sh" >/dev/null 2>&1
work=$CORVANE_RUN_BUILD_DIR/docs-images
rm -rf "$work"
mkdir -p "$work" "$images"

cleanup() {
  "$CORVANE_WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
unset DISPLAY
source "$here/xvfb.sh"
source "$here/cjk-prefix.sh"
"$CORVANE_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
("$CORVANE_WINE" explorer.exe /desktop >/dev/null 2>&1 </dev/null &)
"$CORVANE_WINE" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null || true

python3 "$here/installer_gui.py" pages "$work" >/dev/null
# The toolkit page shows one picture of each kind of control.
mkdir -p "$work/toolkit"
"$CORVANE_WINE" "$CORVANE_RUN_BUILD_DIR/tests/skin_preview.exe" "$("$CORVANE_WINE" winepath -w "$work/toolkit" 2>/dev/null)" >/dev/null
for part in control-PublishBtn control-CheckBox control-EditBoxes control-Progress control-Label1 \
  control-SysBtns-Close frame-shadows lists-toolbar lists-tabs-header lists-listview lists-buttons; do
  cp "$work/toolkit/$part.png" "$work/toolkit-${part#*-}.png"
done
for shot in "$work"/*.png; do
  out=$images/$(basename "$shot")
  convert "$shot" -strip "$out"
  # A page with gradients may pass the size; 256 colours keep it sharp.
  [ "$(stat -c %s "$out")" -le 200000 ] || convert "$shot" -strip -colors 256 "PNG8:$out"
  echo "docs-images: $out ($(stat -c %s "$out") bytes)"
done
chart
