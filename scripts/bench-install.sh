#!/usr/bin/env bash
# Benchmark (not a test): installs a generated product of about 50 MB in about
# 150 archive entries through the install worker under Wine, and prints the
# worker's wall time and the process's peak working set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
bin=$CORVANE_RUN_BUILD_DIR/bin
work=$CORVANE_BUILD_DIR/bench-install
rm -rf "$work" && mkdir -p "$work/product"

# 100 files in 50 folders: half incompressible, half text-like, ~50 MB in all.
for d in $(seq 1 50); do
  mkdir -p "$work/product/dir$d"
  head -c 1000000 /dev/urandom > "$work/product/dir$d/blob.bin"
  (yes "level $d data line for the benchmark" || true) | head -c 300000 > "$work/product/dir$d/text.txt"
done
printf '{"channel":30001,"lastrun":"ZanticGC.exe","mode":1,"theme":"default"}\n' > "$work/config.json"

winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }
"$CORVANE_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
trap '"$CORVANE_WINESERVER" -k >/dev/null 2>&1 || true' EXIT

"$CORVANE_WINE" "$bin/corvane-pack.exe" pack --stub "$(winpath "$bin/engine-demo.exe")" \
  --config "$(winpath "$work/config.json")" --folder "$(winpath "$work/product")" \
  --out "$(winpath "$work/setup.exe")" >/dev/null
echo "installer: $(stat -c %s "$work/setup.exe") bytes, $(find "$work/product" -mindepth 1 | wc -l) archive entries"

# Reports off, and a fresh folder for each run.
export CORVANE_STATS_HOST=
unregister() {
  "$CORVANE_WINE" reg delete 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC' /f >/dev/null 2>&1 || true
}
for run in 1 2 3; do
  unregister
  target="$work/installed-$run"
  mkdir -p "$target"
  start=$(date +%s.%N)
  "$CORVANE_WINE" "$bin/engine-demo.exe" install "$(winpath "$work/setup.exe")" "$(winpath "$target")" \
    | grep -E 'worker time|peak working set|error' || true
  end=$(date +%s.%N)
  echo "run $run: wall time with program start $(echo "$end - $start" | bc) s"
done
unregister
