#!/usr/bin/env bash
# The main job: builds everything, packs a sample product into an installer
# with corvane-pack, shows what the installer carries and runs it under Wine,
# installs the product through the install engine, starts the installed
# launcher, and uninstalls it again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/bootstrap.sh"
source "$here/env.sh"
bash "$here/build.sh"

bin=$CORVANE_RUN_BUILD_DIR/bin
demo=$CORVANE_BUILD_DIR/demo
rm -rf "$demo" && mkdir -p "$demo/product/data"

source "$here/xvfb.sh"
cleanup() {
  "$CORVANE_WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

echo "== A sample product"
cp "$bin"/*.exe "$bin"/*.dll "$demo/product/" 2>/dev/null || true
rm -f "$demo/product/Corvane.exe" "$demo/product/corvane-pack.exe" "$demo/product/engine-demo.exe"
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

winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }

echo
echo "== Packing the installer with corvane-pack"
"$CORVANE_WINE" "$bin/corvane-pack.exe" pack --stub "$(winpath "$bin/Corvane.exe")" \
  --config "$(winpath "$demo/config.json")" --folder "$(winpath "$demo/product")" \
  --out "$(winpath "$demo/ZanticGC-setup.exe")"

echo
echo "== What the installer carries"
"$CORVANE_WINE" "$bin/corvane-pack.exe" inspect "$(winpath "$demo/ZanticGC-setup.exe")"

echo
echo "== Running the installer quietly (/q)"
set +e
"$CORVANE_WINE" "$demo/ZanticGC-setup.exe" /q
code=$?
set -e
echo "installer exit code: $code"

# The installer window does not exist yet: tools/engine-demo stands in for it
# and drives the install worker and the uninstall sequence, printing the
# status texts, progress milestones and messages the window would get.
folder='C:\Program Files\Orvell\ZanticGC'
export CORVANE_STATS_HOST=   # no statistics service here: reports off
echo
echo "== Packing an installer whose program is the engine demo"
"$CORVANE_WINE" "$bin/corvane-pack.exe" pack --stub "$(winpath "$bin/engine-demo.exe")" \
  --config "$(winpath "$demo/config.json")" --folder "$(winpath "$demo/product")" \
  --out "$(winpath "$demo/engine-setup.exe")"
"$CORVANE_WINE" reg delete 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC' /f >/dev/null 2>&1 || true

echo
echo "== Installing into \"$folder\" through the install worker"
"$CORVANE_WINE" "$bin/engine-demo.exe" install "$(winpath "$demo/engine-setup.exe")" "$folder"
unixfolder=$("$CORVANE_WINE" winepath -u "$folder" 2>/dev/null | tr -d '\r')
echo
echo "-- installed files"
(cd "$unixfolder" && find . | sort)
echo "-- the uninstaller's configuration"
"$CORVANE_WINE" "$bin/corvane-pack.exe" inspect "$folder\\unins000.exe" || true
echo "-- registration"
"$CORVANE_WINE" reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC' 2>/dev/null | tr -d '\r'
"$CORVANE_WINE" reg query 'HKCU\SOFTWARE\Orvell\ZanticGC' 2>/dev/null | tr -d '\r'
echo "-- shortcuts"
find "$WINEPREFIX/drive_c" -name '*.lnk' -path '*Zantic*' | sed "s|$WINEPREFIX/||"

echo
echo "== Starting the installed launcher, as its shortcut would"
"$CORVANE_WINE" "$folder\\ZanticGC.exe" &
launcher=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "Zantic" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -n "$window" ]; then
  echo "launcher window: $(xdotool getwindowname "$window")"
  import -window root "$demo/launcher.png" 2>/dev/null && echo "screenshot: $demo/launcher.png"
  # A plain taskkill asks the window to close, as a user closing it would.
  "$CORVANE_WINE" taskkill /im ZanticGC.exe >/dev/null 2>&1 || true
else
  echo "the launcher showed no window"
fi
wait "$launcher" && echo "launcher exit code: 0" || echo "launcher exit code: $?"

echo
echo "== Uninstalling with the uninstaller the installation wrote (uninstall mode)"
# Run from a copy outside the folder, as the real uninstaller relocates itself.
cp "$unixfolder/unins000.exe" "$demo/unins000.exe"
"$CORVANE_WINE" "$demo/unins000.exe" uninstall --reasons 2 --feedback "demo"
echo "-- what is left"
[ -e "$unixfolder" ] && (cd "$unixfolder" && find . | sort) || echo "installation folder removed"
"$CORVANE_WINE" reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC' >/dev/null 2>&1 \
  && echo "registration still there" || echo "registration removed"
find "$WINEPREFIX/drive_c" -name '*.lnk' -path '*Zantic*' | grep -q . && echo "shortcuts still there" || echo "shortcuts removed"

echo
echo "Installer: $demo/ZanticGC-setup.exe"
echo "32-bit deliverables: $CORVANE_BUILD_DIR/bin"
