#!/usr/bin/env bash
# Benchmark (not a test): the quiet install and the quiet uninstall of a
# product, ours against an NSIS installer of the same tree that does the same
# post-install work, both of the same architecture under one Wine prefix,
# timed in alternation (A B A B ...).
#
#   scripts/bench.sh [pairs]                 the reference product (default 7 pairs)
#   scripts/bench.sh --files N [--scale S]   a generated product of N files, S x 54 MB
#   scripts/bench.sh --sweep                 107, 1,000 and 5,000 files at 54 MB and 4 x that
#   scripts/bench.sh --window                time to the first painted frame of each window
#   scripts/bench.sh --sweep --window        both, in one table
#   scripts/bench.sh --big                   a 2 GiB product against unzip's floor
#   (--pairs N sets the pairs of any of them; the sweep's default is 3)
#
# Each point is one warm-up pair and then the pairs. NSIS's uninstaller runs
# as shipped (it copies itself to the temporary folder and returns; timed
# until the copy has removed the folder) and again in place (_?=), a row of
# its own. Each run goes through scripts/bench_run.py, which gives its wall
# time, the peak resident set of its processes (Linux's accounting of the
# Wine processes, the same for both sides), the processor time of the
# prefix's Wine processes and server meanwhile (wall minus that is the time
# the run waited) and the processes the run started that outlived it.
# Prints the medians, the ratios ours/NSIS and the size of the 32-bit
# Corvane.exe stub; the sweep prints one table of all its points.
#
# --window times, under a virtual display of its own, from the start of the
# process to the first frame on the screen whose pixels are those of the
# page once it has settled (scripts/bench_window.py reads the screen in a
# tight loop and says how): our installer's quick page against NSIS's Modern
# UI welcome page of an installer of the same product, our uninstaller's
# survey page against NSIS's uninstall confirm page (both shown by a copy
# in the temporary folder), and tools/plain-window, a window that paints one
# colour: the floor of any program here.
#
# Figures depend on the machine's load: run it on a quiet machine, or
# compare only within one run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pairs=
files=
scale=
sweep=0
window=0
big=0
while [ $# -gt 0 ]; do
  case $1 in
    --files) files=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --sweep) sweep=1; shift ;;
    --window) window=1; shift ;;
    --big) big=1; shift ;;
    --pairs) pairs=$2; shift 2 ;;
    [0-9]*) pairs=$1; shift ;;
    *) echo "usage: $0 [pairs] [--files N] [--scale S] [--sweep] [--window] [--big] [--pairs N]" >&2; exit 2 ;;
  esac
done
if [ "$sweep" = 1 ]; then pairs=${pairs:-3}; else pairs=${pairs:-7}; fi
bash "$here/bootstrap.sh" >/dev/null
source "$here/env.sh"
# A fresh clone builds both trees: the one that runs here and the 32-bit
# deliverables, whose Corvane.exe size is reported.
if [ ! -x "$CORVANE_RUN_BUILD_DIR/bin/engine-demo.exe" ] || [ ! -x "$CORVANE_RUN_BUILD_DIR/bin/Corvane.exe" ] ||
  [ ! -f "$CORVANE_BUILD_DIR/bin/Corvane.exe" ]; then
  bash "$here/build.sh" >/dev/null
fi
bin=$CORVANE_RUN_BUILD_DIR/bin
work=$CORVANE_BUILD_DIR/bench
drive_c=$WINEPREFIX/drive_c
mkdir -p "$work"

# The writers stop reading once they have enough: the generators' broken pipes
# are expected.
random_bytes() { # seed count
  (openssl enc -aes-128-ctr -nosalt -pass "pass:$1" -pbkdf2 </dev/zero 2>/dev/null || true) | head -c "$2"
}
text_bytes() { # seed count: log-like lines, compressing about 4:1
  local words
  words=$(random_bytes "$1" 200000 | od -An -tx4 -w4 -v | tr -d ' ')
  (for _ in $(seq 1 $(($2 / 200000 + 1))); do
    echo "$words" | awk -v s="$1" '{ printf "%s level %d entry %s state=%d ok\n", s, NR % 97, $1, NR % 13 }'
  done || true) | head -c "$2"
}
# --- The reference product: 149 entries (50 folders), ~54 MB installed,
# ~42 MB compressed; a few large files and many small ones, incompressible
# and compressible. Generated deterministically, once.
reference_product() { # folder
  local product=$1 d s i
  [ -f "$product.complete" ] && return
  rm -rf "$product" && mkdir -p "$product"
  random_bytes launcher 2400000 >"$product/ZanticGC.exe"
  for d in $(seq 1 8); do
    for s in $(seq 1 4); do mkdir -p "$product/mod$d/part$s"; done
  done
  mkdir -p "$product/res/img" "$product/res/snd" "$product/res/ui" "$product/locale" "$product/plugins" \
    "$product/docs" "$product/data" "$product/data/maps" "$product/data/cfg"
  random_bytes big1 9000000 >"$product/data/core.pak"
  random_bytes big2 6000000 >"$product/data/maps/world.pak"
  text_bytes big3 8000000 >"$product/data/cfg/catalog.xml"
  for d in $(seq 1 8); do
    for s in $(seq 1 4); do
      random_bytes "m$d-$s" 520000 >"$product/mod$d/part$s/module.dll"
      text_bytes "t$d-$s" 220000 >"$product/mod$d/part$s/strings.txt"
    done
  done
  for i in $(seq 1 14); do random_bytes "img$i" 180000 >"$product/res/img/pic$i.png"; done
  for i in $(seq 1 6); do text_bytes "loc$i" 100000 >"$product/locale/lang$i.ini"; done
  for i in $(seq 1 4); do random_bytes "plug$i" 300000 >"$product/plugins/plugin$i.dll"; done
  for i in $(seq 1 2); do text_bytes "doc$i" 60000 >"$product/docs/readme$i.txt"; done
  for i in $(seq 1 3); do random_bytes "snd$i" 200000 >"$product/res/snd/sound$i.ogg"; done
  for i in $(seq 1 2); do text_bytes "ui$i" 40000 >"$product/res/ui/layout$i.json"; done
  touch "$product.complete"
}
# --- The size axis: N files in about N * 3 / 50 folders, S x 54 MB
# (scripts/bench_product.py), generated once per size.
generated_product() { # folder files scale
  [ -f "$1.complete" ] && return
  rm -rf "$1"
  python3 "$here/bench_product.py" "$1" "$2" "$3"
  touch "$1.complete"
}

winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }
# The window benchmark draws on a virtual display of its own, with nothing
# else on it.
if [ "$window" = 1 ]; then
  unset DISPLAY
  source "$here/xvfb.sh"
fi
"$CORVANE_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
trap '"$CORVANE_WINESERVER" -k >/dev/null 2>&1 || true; [ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
"$CORVANE_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
# The desktop process kept running across the runs, as Windows' desktop
# always is. Otherwise Wine starts it for the first program that makes a
# window or a COM apartment (both installers do) and ends it when that
# program has ended: every run would pay for its start, 0.2 s or more.
("$CORVANE_WINE" explorer.exe /desktop >/dev/null 2>&1 </dev/null &)
"$CORVANE_WINE" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null || true
run_wine() { "$CORVANE_WINE" "$@" </dev/null; }

# --- Our installer, packed from the same tree. Its shortcuts are the ones
# the NSIS script makes: one on the desktop and one in the Start menu (no
# Quick Launch link and taskbar pin).
shortcut_name="Zantic Bench"
cat >"$work/config.json" <<EOF
{"channel":30001,"lastrun":"ZanticGC.exe","mode":1,"shortcut":{"desktop":[{"file":"ZanticGC.exe","name":"$shortcut_name"}]},"theme":"default"}
EOF
# Ours is the real quiet installer: a packed Corvane.exe /q, and the
# unins000.exe /q it leaves (which copies itself to %TEMP%\ZanticGC, starts
# the copy and waits for it). CORVANE_BENCH_STUB names another Corvane.exe
# to time (an older build, for before-and-after figures).
# CORVANE_BENCH_OURS=engine-demo times the engine demo (the same worker
# without the window) instead; CORVANE_BENCH_ENGINE_DEMO names another
# engine-demo.exe to time.
ours_kind=${CORVANE_BENCH_OURS:-corvane}
stub=${CORVANE_BENCH_STUB:-$bin/Corvane.exe}
[ "$ours_kind" = corvane ] || stub=${CORVANE_BENCH_ENGINE_DEMO:-$bin/engine-demo.exe}
# The packer for this machine writes the same bytes as the Windows one, in
# a fraction of the time for a large product.
native_pack=$CORVANE_BUILD_DIR/native/bin/corvane-pack
pack_ours() { # product out
  if [ -x "$native_pack" ]; then
    "$native_pack" pack --stub "$stub" --config "$work/config.json" --folder "$1" --out "$2" >/dev/null
  else
    run_wine "$bin/corvane-pack.exe" pack --stub "$(winpath "$stub")" --config "$(winpath "$work/config.json")" \
      --folder "$(winpath "$(cd "$1" && pwd)")" --out "$(winpath "$2")" >/dev/null
  fi
}

# --- The NSIS installer of the same tree and the same post-install work.
if [ "$CORVANE_RUN_ARCH" = x86_64 ]; then nsis_target=amd64-unicode; else nsis_target=x86-unicode; fi
# With "pages" it has the Modern UI 2 pages (welcome, folder, progress,
# finish; the uninstaller's confirm page and progress), for the window
# benchmark; otherwise none, as a silent install needs none.
pack_nsis() { # product out [pages]
  local pages=
  [ "${3:-}" = pages ] && pages='!include "MUI2.nsh"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"'
  cat >"$work/bench.nsi" <<EOF
Unicode true
Target $nsis_target
SetCompressor zlib
RequestExecutionLevel admin
Name "Zantic NSIS"
OutFile "$2"
InstallDir "C:\\bench\\nsis"
$pages
!define UNINST "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZanticNSIS"
Section
  SetOutPath "\$INSTDIR"
  File /r "$1/*"
  WriteUninstaller "\$INSTDIR\\uninstall.exe"
  WriteRegStr HKLM "\${UNINST}" "DisplayName" "Zantic NSIS"
  WriteRegStr HKLM "\${UNINST}" "DisplayIcon" "\$INSTDIR\\uninstall.exe"
  WriteRegStr HKLM "\${UNINST}" "HelpLink" "https://www.orvell-zantic.com/"
  WriteRegStr HKLM "\${UNINST}" "UninstallString" "\$INSTDIR\\uninstall.exe"
  WriteRegStr HKLM "\${UNINST}" "Publisher" "Orvell"
  WriteRegStr HKLM "\${UNINST}" "Lang" "2052"
  WriteRegDWORD HKLM "\${UNINST}" "Channel" 30001
  WriteRegDWORD HKCU "Software\\Orvell\\ZanticNSIS" "Channel" 30001
  WriteRegStr HKCU "Software\\Orvell\\ZanticNSIS" "Theme" "default"
  SetShellVarContext all
  CreateShortcut "\$DESKTOP\\Zantic NSIS.lnk" "\$INSTDIR\\ZanticGC.exe"
  CreateDirectory "\$SMPROGRAMS\\Orvell\\Zantic NSIS"
  CreateShortcut "\$SMPROGRAMS\\Orvell\\Zantic NSIS\\Zantic NSIS.lnk" "\$INSTDIR\\ZanticGC.exe"
SectionEnd
Section Uninstall
  SetShellVarContext all
  Delete "\$DESKTOP\\Zantic NSIS.lnk"
  RMDir /r "\$SMPROGRAMS\\Orvell\\Zantic NSIS"
  DeleteRegKey HKLM "\${UNINST}"
  DeleteRegKey HKCU "Software\\Orvell\\ZanticNSIS"
  RMDir /r "\$INSTDIR"
SectionEnd
EOF
  makensis -V1 "$work/bench.nsi"
}

ours_dir='C:\bench\ours'
nsis_dir='C:\bench\nsis'
if [ "$ours_kind" = corvane ]; then
  ours_root="$ours_dir\\Orvell\\ZanticGC"
  ours_install=("$(winpath "$work/ours-setup.exe")" /q /D "$ours_dir")
  ours_uninstall=("$ours_root\\unins000.exe" /q)
  ours_root_linux=$drive_c/bench/ours/Orvell/ZanticGC
else
  ours_root=$ours_dir
  ours_install=("$stub" install "$(winpath "$work/ours-setup.exe")" "$ours_dir")
  ours_uninstall=("$ours_root\\unins000.exe" uninstall)
  ours_root_linux=$drive_c/bench/ours
fi
# NSIS's uninstaller as it is shipped copies itself to the temporary folder,
# starts the copy and returns at once: it is timed until the copy has done
# the work (the installation folder, its last step, is gone), as ours, whose
# first instance waits for its copy, is timed to its exit. A second row times
# it in place (_?=), without that copy and relaunch, which ours includes.
nsis_install=("$(winpath "$work/nsis-setup.exe")" /S "/D=$nsis_dir")
nsis_uninstall=("$nsis_dir\\uninstall.exe" /S)
nsis_uninstall_in_place=("$nsis_dir\\uninstall.exe" /S "_?=$nsis_dir")
nsis_root_linux=$drive_c/bench/nsis

# No reports: NSIS sends none either. Wine drops empty environment
# variables, so an empty CORVANE_STATS_HOST would not reach the programs and
# they would look up the real service; a port on 127.0.0.1 that nothing
# listens on refuses the connection at once.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export CORVANE_STATS_HOST=127.0.0.1:$closed_port
remove_everything() {
  rm -rf "$drive_c/bench"
  for key in 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC' \
    'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticNSIS' \
    'HKCU\SOFTWARE\Orvell\ZanticGC' 'HKCU\SOFTWARE\Orvell\ZanticNSIS'; do
    run_wine reg delete "$key" /f >/dev/null 2>&1 || true
  done
  rm -f "$drive_c/users/Public/Desktop/$shortcut_name.lnk" "$drive_c/users/Public/Desktop/Zantic NSIS.lnk"
  rm -rf "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvell"
  # Our quiet uninstaller leaves its copy in the temporary folder for the
  # next start of Windows, which never comes between two runs here.
  rm -rf "$drive_c/users/$(id -un)/Temp/ZanticGC" "$drive_c/users/$(id -un)/AppData/Local/Temp/ZanticGC"
  mkdir -p "$drive_c/bench"
}

# One timed run (scripts/bench_run.py): appends "ms peak_kib cpu_ms
# outlived" to the named file; with --until-gone the run lasts until that
# folder is gone too, for a program that hands its work to a copy of itself
# and returns before that copy has done it.
timed() { # file [--until-gone dir] command...
  local out=$1
  shift
  if [ "$1" = --until-gone ]; then
    python3 "$here/bench_run.py" "$out" --until-gone "$2" -- "$CORVANE_WINE" "${@:3}"
  else
    python3 "$here/bench_run.py" "$out" -- "$CORVANE_WINE" "$@"
  fi
}

median() { # file column
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
maximum() { awk -v c="$2" '$c > m { m = $c } END { print m }' "$1"; }
# The median of wall time minus processor time: the time the run waited.
idle() { awk '{ print $1 - $3 }' "$1" >"$1.idle" && median "$1.idle" 1; }
# The processes that a run started and that outlived it, once each.
outlived() { awk '$4 != "-" { print $4 }' "$@" | tr ';' '\n' | sort -u | tr '_' ' '; }
seconds() { awk -v ms="$1" 'BEGIN { printf "%.3f s", ms / 1000 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Packs both installers of one product and times them: one warm-up pair,
# then the pairs; the times go to $work/times-*-run.
measure() { # product
  local i suffix
  pack_ours "$1" "$work/ours-setup.exe"
  pack_nsis "$1" "$work/nsis-setup.exe"
  rm -f "$work"/times-*
  for i in $(seq 0 "$pairs"); do
    suffix=$([ "$i" = 0 ] && echo warmup || echo run)
    remove_everything
    timed "$work/times-ours-install-$suffix" "${ours_install[@]}"
    [ -f "$ours_root_linux/unins000.exe" ] || { echo "our install left no unins000.exe" >&2; exit 1; }
    timed "$work/times-ours-uninstall-$suffix" "${ours_uninstall[@]}"
    remove_everything
    timed "$work/times-nsis-install-$suffix" "${nsis_install[@]}"
    [ -f "$nsis_root_linux/uninstall.exe" ] || { echo "NSIS install left no uninstaller" >&2; exit 1; }
    timed "$work/times-nsis-uninstall-$suffix" --until-gone "$nsis_root_linux" "${nsis_uninstall[@]}"
    remove_everything
    timed "$work/times-nsis-install-again-$suffix" "${nsis_install[@]}"
    timed "$work/times-nsis-uninstall-in-place-$suffix" "${nsis_uninstall_in_place[@]}"
    remove_everything
    # The floor of unpacking it here: its files and folders made again on
    # one thread, with nothing read, inflated or recorded.
    timed "$work/times-floor-$suffix" "$(winpath "$bin/file-floor.exe")" "$(winpath "$1")" 'C:\bench\floor'
  done
  remove_everything
}

machine_line() {
  echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$(wine64 --version 2>/dev/null || "$CORVANE_WINE" --version), $(date -u '+%Y-%m-%d %H:%M UTC')"
}
stub_line() {
  if [ -f "$CORVANE_BUILD_DIR/bin/Corvane.exe" ]; then
    echo "Corvane.exe stub (32-bit, release, skin included): $(stat -c %s "$CORVANE_BUILD_DIR/bin/Corvane.exe") bytes"
  else
    echo "Corvane.exe stub (32-bit): not built (scripts/build.sh builds it)"
  fi
}

# --- First painted frames (scripts/bench_window.py says how they are
# found): the installer's first page (ours: the quick page; NSIS: the Modern
# UI welcome page of an installer of the same reference product), the
# uninstaller's (ours: the survey page, shown by its copy in the temporary
# folder; NSIS: the confirm page, shown by its copy too), and a plain window
# (tools/plain-window), the least a program pays here for a window. Both
# products are installed quietly first so that both uninstallers exist.
measure_window() {
  local product=$work/product
  reference_product "$product"
  pack_ours "$product" "$work/ours-setup.exe"
  pack_nsis "$product" "$work/nsis-window-setup.exe" pages
  remove_everything
  run_wine "$(winpath "$work/ours-setup.exe")" /q /D "$ours_dir" >/dev/null 2>&1
  run_wine "$(winpath "$work/nsis-window-setup.exe")" /S "/D=$nsis_dir" >/dev/null 2>&1
  [ -f "$ours_root_linux/unins000.exe" ] && [ -f "$nsis_root_linux/uninstall.exe" ] ||
    { echo "the window benchmark's installs left no uninstallers" >&2; exit 1; }
  python3 "$here/bench_window.py" "$work" "$pairs" \
    ours_install="$(winpath "$work/ours-setup.exe")" nsis_install="$(winpath "$work/nsis-window-setup.exe")" \
    ours_uninstall="$ours_root\\unins000.exe" nsis_uninstall="$nsis_dir\\uninstall.exe" \
    plain="$(winpath "$bin/plain-window.exe")" plain_copy="$(winpath "$bin/plain-window.exe")" /copy
  remove_everything
}
nsis_stub_size() { stat -c %s "/usr/share/nsis/Stubs/zlib-${nsis_target}"; }

# One row of the long table: figure, ours, NSIS, ratio.
row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4"; }
time_row() { # figure ours_ms nsis_ms
  row "$1" "$(seconds "$2")" "$(seconds "$3")" "$(ratio "$2" "$3")"
}
window_rows() {
  local o n p c
  p=$(median "$work/window-plain" 1)
  c=$(median "$work/window-plain_copy" 1)
  o=$(median "$work/window-ours_install" 1)
  n=$(median "$work/window-nsis_install" 1)
  time_row "first painted frame, installer (ours: $(seconds $((o - p))) above the plain window)" "$o" "$n"
  o=$(median "$work/window-ours_uninstall" 1)
  n=$(median "$work/window-nsis_uninstall" 1)
  time_row "first painted frame, uninstaller (ours: $(seconds $((o - c))) above the plain window through a copy)" \
    "$o" "$n"
  row "first painted frame, plain window (the floor)" "$(seconds "$p")" "" ""
  row "first painted frame, plain window shown by its copy in the temporary folder (the uninstallers' floor)" \
    "$(seconds "$c")" "" ""
}
# The 32-bit stub against NSIS's x86 stub, and on a run of the x86-64 build
# that build's stub against NSIS's amd64 stub as well.
stub_row() {
  local o n
  o=$(stat -c %s "$CORVANE_BUILD_DIR/bin/Corvane.exe")
  n=$(stat -c %s /usr/share/nsis/Stubs/zlib-x86-unicode)
  row "stub, 32-bit (NSIS: its zlib x86 Unicode stub)" "$o bytes" "$n bytes" "$(ratio "$o" "$n")"
  if [ "$CORVANE_RUN_ARCH" = x86_64 ]; then
    o=$(stat -c %s "$bin/Corvane.exe")
    n=$(nsis_stub_size)
    row "stub, x86-64 (NSIS: its zlib amd64 Unicode stub)" "$o bytes" "$n bytes" "$(ratio "$o" "$n")"
  fi
}
# The rows of one measured product.
product_rows() { # label
  local w=$work/times
  time_row "install, $1" "$(median "$w-ours-install-run" 1)" "$(median "$w-nsis-install-run" 1)"
  time_row "uninstall, $1 (NSIS as shipped)" "$(median "$w-ours-uninstall-run" 1)" "$(median "$w-nsis-uninstall-run" 1)"
  time_row "uninstall, $1 (NSIS in place, _?=)" "$(median "$w-ours-uninstall-run" 1)" \
    "$(median "$w-nsis-uninstall-in-place-run" 1)"
  time_row "waiting (wall - cpu) in the install, $1" "$(idle "$w-ours-install-run")" "$(idle "$w-nsis-install-run")"
  time_row "waiting (wall - cpu) in the uninstall, $1" "$(idle "$w-ours-uninstall-run")" \
    "$(idle "$w-nsis-uninstall-run")"
  local o f
  o=$(median "$w-ours-install-run" 1)
  f=$(median "$w-floor-run" 1)
  row "its files and folders made again on one thread, $1 (the floor of unpacking it; last column: ours / floor)" \
    "$(seconds "$f")" "" "$(ratio "$o" "$f")"
  local po pn
  po=$(maximum "$w-ours-install-run" 2)
  pn=$(maximum "$w-nsis-install-run" 2)
  row "peak of the install, $1" "$(mib "$po")" "$(mib "$pn")" "$(ratio "$po" "$pn")"
}
installed_size() { awk -v b="$(du -sb "$1" | cut -f1)" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }

# --- The 2 GiB product: two incompressible files of 700 MiB, stored, and
# two log-like ones of 350 and 298 MiB, deflated; made once in the build
# folder (with its ZIP archive, which our installer carries as it is).
big_product() { # folder
  [ -f "$1.complete" ] && return
  rm -rf "$1" "$1.zip" && mkdir -p "$1/data"
  random_bytes bigA $((700 << 20)) >"$1/data/a.pak"
  random_bytes bigB $((700 << 20)) >"$1/data/b.pak"
  python3 - "$1/data" <<'EOF_BIG'
import random, sys
# 64 different blocks of log lines, each compressing about 4:1.
rng = random.Random(7)
blocks = [b"".join(b"%08x level %d entry %08x state=%d ok\n" % (i, rng.randrange(97), rng.getrandbits(32),
                                                               rng.randrange(13)) for i in range(24000))
          for _ in range(64)]
for name, size in (("c.log", 350 << 20), ("d.log", 298 << 20)):
    with open(sys.argv[1] + "/" + name, "wb") as f:
        written, i = 0, 0
        while written < size:
            block = blocks[i % 64][:size - written]
            f.write(block)
            written += len(block)
            i += 1
EOF_BIG
  (cd "$1" && zip -q -r -n .pak "$1.zip" .)
  touch "$1.complete"
}
if [ "$big" = 1 ]; then
  big=$work/product-big
  # The product, its archive, the installer, one installed copy and one
  # unpacked on disk, and one in memory.
  free_disk=$(df -k --output=avail "$work" | tail -1)
  free_memory=$(df -k --output=avail /dev/shm | tail -1)
  if [ ! -f "$big.complete" ] && [ "$free_disk" -lt $((12 << 20)) ] || [ "$free_disk" -lt $((7 << 20)) ] ||
    [ "$free_memory" -lt $((3 << 20)) ]; then
    echo "bench --big: skipped: it needs 12 GiB free beside the build folder (7 once the product is made) and" \
      "3 GiB in /dev/shm; there are $((free_disk >> 20)) GiB and $((free_memory >> 20)) GiB" >&2
    exit 0
  fi
  big_product "$big"
  "$native_pack" pack --stub "$stub" --config "$work/config.json" --archive "$big.zip" \
    --out "$work/big-setup.exe" >/dev/null
  floor_disk=$work/unzip-floor
  floor_memory=/dev/shm/corvane-bench-unzip-$$
  rm -f "$work"/times-big-*
  for i in $(seq 0 "${pairs:-3}"); do
    suffix=$([ "$i" = 0 ] && echo warmup || echo run)
    remove_everything
    timed "$work/times-big-ours-$suffix" "$(winpath "$work/big-setup.exe")" /q /D "$ours_dir"
    [ -f "$ours_root_linux/unins000.exe" ] || { echo "our install of the big product left no unins000.exe" >&2; exit 1; }
    remove_everything
    rm -rf "$floor_disk" "$floor_memory"
    python3 "$here/bench_run.py" "$work/times-big-disk-$suffix" -- unzip -q "$big.zip" -d "$floor_disk"
    rm -rf "$floor_disk"
    python3 "$here/bench_run.py" "$work/times-big-memory-$suffix" -- unzip -q "$big.zip" -d "$floor_memory"
    rm -rf "$floor_memory"
  done
  remove_everything
  o=$(median "$work/times-big-ours-run" 1)
  d=$(median "$work/times-big-disk-run" 1)
  m=$(median "$work/times-big-memory-run" 1)
  machine_line
  echo "product: $(du -sb "$big" | cut -f1) bytes in 4 files, archive $(stat -c %s "$big.zip") bytes;" \
    "$pairs runs of each after one warm-up; medians"
  echo "| figure | time | waiting (wall - cpu) | ours / it |"
  echo "|---|---|---|---|"
  printf '| our quiet install (%s) | %s | %s | |\n' "$CORVANE_RUN_ARCH" "$(seconds "$o")" \
    "$(seconds "$(idle "$work/times-big-ours-run")")"
  printf '| unzip -q onto the same disk | %s | %s | %s |\n' "$(seconds "$d")" \
    "$(seconds "$(idle "$work/times-big-disk-run")")" "$(ratio "$o" "$d")"
  printf '| unzip -q into memory (tmpfs) | %s | %s | %s |\n' "$(seconds "$m")" \
    "$(seconds "$(idle "$work/times-big-memory-run")")" "$(ratio "$o" "$m")"
  echo "peak of our install: $(mib "$(maximum "$work/times-big-ours-run" 2)")"
  exit 0
fi

if [ "$sweep" = 1 ]; then
  rows=()
  for s in 1 4; do
    for n in 107 1000 5000; do
      product=$work/product-$n-x$s
      generated_product "$product" "$n" "$s"
      measure "$product"
      mapfile -t -O "${#rows[@]}" rows < <(product_rows "$n files, $(installed_size "$product")")
      left=$(outlived "$work"/times-ours-*-run)
      [ -z "$left" ] || echo "processes that outlived our runs ($n files x$s): $left" >&2
      printf '%s\n' "${rows[@]: -7}" >&2
    done
  done
  if [ "$window" = 1 ]; then
    measure_window
    mapfile -t -O "${#rows[@]}" rows < <(window_rows)
  fi
  machine_line
  echo "ours ($ours_kind, $CORVANE_RUN_ARCH) against NSIS ($nsis_target, zlib); $pairs alternating pairs per point" \
    "after one warm-up pair; medians of whole-process wall time; waiting: wall time minus the processor time of the" \
    "prefix's Wine processes and server; peak: the largest resident set of the installs"
  echo "| figure | ours | NSIS | ours/NSIS |"
  echo "|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  stub_row
  exit 0
fi

if [ "$window" = 1 ]; then
  measure_window
  machine_line
  echo "$pairs alternating runs of each after one warm-up run; medians, from the start of the process to the" \
    "first frame whose pixels are those of the settled page"
  echo "| figure | ours | NSIS | ours/NSIS |"
  echo "|---|---|---|---|"
  window_rows
  exit 0
fi

if [ -n "$files$scale" ]; then
  files=${files:-107}
  scale=${scale:-1}
  product=$work/product-$files-x$scale
  generated_product "$product" "$files" "$scale"
else
  product=$work/product
  reference_product "$product"
fi
measure "$product"
entries=$(find "$product" -mindepth 1 | wc -l)
folders=$(find "$product" -mindepth 1 -type d | wc -l)
largest=$(find "$product" -type f -printf '%s\n' | sort -n | tail -1)
machine_line
echo "product: $entries entries ($folders folders), $(du -sb "$product" | cut -f1) bytes installed, largest file $largest bytes"
echo "ours ($ours_kind, $CORVANE_RUN_ARCH): $(stat -c %s "$work/ours-setup.exe") bytes; NSIS ($nsis_target, zlib): $(stat -c %s "$work/nsis-setup.exe") bytes"
echo "$pairs alternating pairs after one warm-up pair; medians of whole-process wall time (NSIS's uninstaller: until its copy has removed the folder); peak = max resident set"
for phase in install uninstall; do
  o=$(median "$work/times-ours-$phase-run" 1)
  n=$(median "$work/times-nsis-$phase-run" 1)
  printf '%-9s ours %s  NSIS %s  ratio ours/NSIS %s   peak ours %s  NSIS %s   waiting (wall - cpu) ours %s  NSIS %s\n' \
    "$phase" "$(seconds "$o")" "$(seconds "$n")" "$(ratio "$o" "$n")" \
    "$(mib "$(maximum "$work/times-ours-$phase-run" 2)")" "$(mib "$(maximum "$work/times-nsis-$phase-run" 2)")" \
    "$(seconds "$(idle "$work/times-ours-$phase-run")")" "$(seconds "$(idle "$work/times-nsis-$phase-run")")"
done
o=$(median "$work/times-ours-uninstall-run" 1)
n=$(median "$work/times-nsis-uninstall-in-place-run" 1)
printf '%-9s ours %s  NSIS %s  ratio ours/NSIS %s   (NSIS in place, _?=: no copy to the temporary folder)\n' \
  "uninstall" "$(seconds "$o")" "$(seconds "$n")" "$(ratio "$o" "$n")"
o=$(median "$work/times-ours-install-run" 1)
f=$(median "$work/times-floor-run" 1)
echo "its files and folders made again on one thread (the floor of unpacking it): $(seconds "$f"); our install / floor $(ratio "$o" "$f")"
peak=$(maximum "$work/times-ours-install-run" 2)
echo "peak of our install above the largest file: $(mib $((peak - largest / 1024)))"
left=$(outlived "$work"/times-ours-*-run)
echo "processes that outlived our runs: ${left:-none}"
left=$(outlived "$work"/times-nsis-*-run)
echo "processes that outlived NSIS's runs: ${left:-none}"
stub_line
