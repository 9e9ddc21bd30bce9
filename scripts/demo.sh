#!/usr/bin/env bash
# The main job, as a user meets it: builds everything, packs the installer of
# a sample product (the launcher and its libraries) with corvane-pack,
# installs it quietly with Corvane.exe, starts the installed product,
# uninstalls it with the installed unins000.exe and shows the reports that a
# statistics collector on 127.0.0.1 received (a CORVANE_STATS_HOST given by
# the caller wins).
#
#   scripts/demo.sh          the quiet run
#   scripts/demo.sh --gui    also drives both windows under Xvfb with real
#                            clicks and writes a screenshot of every page of
#                            both modes into build/demo/
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gui=0
[ "${1:-}" = --gui ] && gui=1
bash "$here/bootstrap.sh"
source "$here/env.sh"
bash "$here/build.sh"

bin=$CORVANE_RUN_BUILD_DIR/bin
demo=$CORVANE_BUILD_DIR/demo
rm -rf "$demo" && mkdir -p "$demo/product/data"

source "$here/xvfb.sh"
# The windows need Chinese glyphs in the default font.
source "$here/cjk-prefix.sh"
collector_pid=""
cleanup() {
  [ -n "$collector_pid" ] && kill "$collector_pid" 2>/dev/null || true
  "$CORVANE_WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

reports=$demo/reports.txt
if [ -z "${CORVANE_STATS_HOST+set}" ]; then
  : > "$reports"
  coproc COLLECTOR { exec python3 "$here/installer_gui.py" collect "$reports"; }
  collector_pid=$COLLECTOR_PID
  read -r port <&"${COLLECTOR[0]}"
  export CORVANE_STATS_HOST=127.0.0.1:$port
  echo "statistics collector on $CORVANE_STATS_HOST"
else
  echo "reports go to CORVANE_STATS_HOST=${CORVANE_STATS_HOST:-(off)}"
fi

winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC'

echo
echo "== A sample product: the launcher and its libraries"
for f in ZanticGC.exe Ovlib.dll Vistrel.dll Common.dll Hubframe.dll; do cp "$bin/$f" "$demo/product/"; done
printf 'sample game data\n' > "$demo/product/data/readme.txt"
cat > "$demo/config.json" <<'JSON'
{
  "channel": 30001,
  "lastrun": "ZanticGC.exe",
  "mode": 1,
  "shortcut": {
    "desktop": [{"file": "ZanticGC.exe", "name": "Zantic 游戏模拟器"}],
    "taskbar": [{"file": "ZanticGC.exe", "name": "Zantic 游戏模拟器"}]
  },
  "theme": "default"
}
JSON
(cd "$demo/product" && find . -type f | sort)

echo
echo "== Packing the installer with corvane-pack"
"$CORVANE_WINE" "$bin/corvane-pack.exe" pack --stub "$(winpath "$bin/Corvane.exe")" \
  --config "$(winpath "$demo/config.json")" --folder "$(winpath "$demo/product")" \
  --out "$(winpath "$demo/ZanticGC-setup.exe")"
"$CORVANE_WINE" "$bin/corvane-pack.exe" inspect "$(winpath "$demo/ZanticGC-setup.exe")"
"$CORVANE_WINE" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true

echo
echo "== Installing quietly: ZanticGC-setup.exe /q"
set +e
"$CORVANE_WINE" "$demo/ZanticGC-setup.exe" /q
code=$?
set -e
echo "installer exit code: $code"
folder=$("$CORVANE_WINE" reg query "$uninstall_key" /v UninstallString 2>/dev/null | tr -d '\r' |
  sed -n 's/.*REG_SZ *//p' | tr -d '"' | sed 's/\\unins000.exe$//')
[ -n "$folder" ] || { echo "no installation registered"; exit 1; }
unixfolder=$("$CORVANE_WINE" winepath -u "$folder" 2>/dev/null | tr -d '\r')
echo "installed into: $folder"
echo "-- installed files"
(cd "$unixfolder" && find . | sort)
echo "-- the uninstaller's configuration"
"$CORVANE_WINE" "$bin/corvane-pack.exe" inspect "$folder\\unins000.exe" || true
echo "-- registration"
"$CORVANE_WINE" reg query "$uninstall_key" 2>/dev/null | tr -d '\r'
"$CORVANE_WINE" reg query 'HKCU\SOFTWARE\Orvell\ZanticGC' 2>/dev/null | tr -d '\r'
echo "-- shortcuts"
find "$WINEPREFIX/drive_c" -name '*.lnk' -path '*Zantic*' | sed "s|$WINEPREFIX/||"

echo
echo "== Starting the installed product, as its shortcut would"
"$CORVANE_WINE" "$folder\\ZanticGC.exe" &
launcher=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "手游助手" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -n "$window" ]; then
  echo "product window: $(xdotool getwindowname "$window")"
  import -window root "$demo/product.png" 2>/dev/null && echo "screenshot: $demo/product.png"
  # A plain taskkill asks the window to close, as a user closing it would.
  "$CORVANE_WINE" taskkill /im ZanticGC.exe >/dev/null 2>&1 || true
else
  echo "the product showed no window"
fi
wait "$launcher" && echo "product exit code: 0" || echo "product exit code: $?"

echo
echo "== Uninstalling quietly with the installed uninstaller: unins000.exe /q"
# It moves itself to the temporary folder and starts from there; this first
# instance waits for that copy, which removes the folder before it hands
# its exit code over.
set +e
"$CORVANE_WINE" "$folder\\unins000.exe" /q
code=$?
set -e
echo "uninstaller exit code: $code"
echo "-- what is left"
# Listed without entering the folder: whatever is in it may still go while
# it is listed.
left=$(find "$unixfolder" -mindepth 1 2>/dev/null | sed "s|^$unixfolder/|./|" | sort || true)
if [ -e "$unixfolder" ]; then
  echo "${left:-(the installation folder, empty)}"
  echo "(a program still holds something in it)"
else
  echo "installation folder removed"
fi
orvell=$(dirname "$unixfolder")
if [ -e "$orvell" ]; then
  echo "the folder above it stays: $(basename "$orvell") (the install found it, or it holds something)"
else
  echo "the folder above it, which the install made, removed: $(basename "$orvell")"
fi
"$CORVANE_WINE" reg query "$uninstall_key" >/dev/null 2>&1 && echo "registration still there" || echo "registration removed"
find "$WINEPREFIX/drive_c" -name '*.lnk' -path '*Zantic*' | grep -q . && echo "shortcuts still there" || echo "shortcuts removed"

if [ "$gui" = 1 ]; then
  echo
  echo "== Both windows, driven with real clicks under Xvfb"
  python3 "$here/installer_gui.py" pages "$demo/gui" | sed 's/^/  /'
  cp "$demo"/gui/*.png "$demo/"
fi

# The collector writes each report before it answers it, and the programs
# wait for the answer: every report sent is in the file by now.
if [ -n "$collector_pid" ]; then
  echo
  echo "== Reports the statistics collector received"
  cat "$reports"
fi

echo
echo "Installer: $demo/ZanticGC-setup.exe"
echo "32-bit deliverables: $CORVANE_BUILD_DIR/bin"
