#!/usr/bin/env bash
# scripts/crash-campaign.sh N [scenario...]
#
# Crash consistency of the installer, as storage engines are tested: the
# quiet install (fresh), the update (an earlier version installed, then the
# new one) and the quiet uninstall are each ended at N random moments of
# their work (after the first line of their log, within the shortest
# uninterrupted run's time from there to its exit code), half
# by killing the program's processes (SIGKILL, as a task manager's "end
# process" or a crash leaves them) and half by a power cut: the whole Wine
# server killed, which ends every Wine process and loses the registry
# writes it had not yet saved. A power cut on Windows keeps what a program
# has flushed; Wine 8 does not flush a key when asked (RegFlushKey does
# nothing, the server saves every 30 s), so the campaign stands in for the
# flush: it stops the server at the moment, and when the run's record is
# gone (the run has flushed its registration and is finished) the server
# saves before it goes; while the record is there, every registry write
# the run has made is lost. After each kill:
#   1. the next start of the program looks at the machine first; here that
#      step alone runs (engine-demo recover, the same code that every start
#      of the installer and the uninstaller runs before anything else);
#   2. the machine must then hold exactly the state before the command or
#      the state after it: the installation folder's files byte for byte,
#      unins000.exe, the uninstall and product registry keys, the shortcuts
#      (for the uninstall: the product whole, or gone);
#   3. the same command run again must complete, with the state after it
#      and no hidden folder left beside the installation folder.
# Prints "install: K of N consistent" and so on, and for every failure what
# was found. Scenarios: install update uninstall failed-update (all four by
# default). The failed update is an update whose package has a damaged last
# entry: it fails and takes itself back, and it is ended during that taking
# back (within the time from its log's line on the failed unpack to its exit
# code), where the earlier installation is half put back; its state after is
# its state before.
#
# The campaign has a Wine prefix and a Wine server of its own
# (build/crash-campaign/), so that its kills touch nothing else; it copies
# the programs it runs there first, so the tree may be rebuilt meanwhile.
# CORVANE_CAMPAIGN_KILLS=process kills processes only (no server kills).
# CORVANE_CAMPAIGN_SEED fixes the random moments; CORVANE_CAMPAIGN_WORK moves
# the campaign's folder (two campaigns at once need two).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
count=${1:?usage: crash-campaign.sh N [install|update|uninstall...]}
shift
scenarios=("$@")
[ ${#scenarios[@]} -eq 0 ] && scenarios=(install update uninstall failed-update)
RANDOM=${CORVANE_CAMPAIGN_SEED:-$$}

work=${CORVANE_CAMPAIGN_WORK:-$CORVANE_BUILD_DIR/crash-campaign}
export WINEPREFIX=$work/prefix
mkdir -p "$work"
programs=$work/programs
rm -rf "$programs" "$work/products" "$work/logs"
mkdir -p "$programs" "$work/products" "$work/logs"
# CORVANE_CAMPAIGN_PROGRAMS: another folder with Corvane.exe and engine-demo.exe
# (an earlier build, to compare).
from=${CORVANE_CAMPAIGN_PROGRAMS:-$CORVANE_RUN_BUILD_DIR/bin}
cp "$from/Corvane.exe" "$from/engine-demo.exe" "$programs/" || exit 1
pack=$CORVANE_BUILD_DIR/native/bin/corvane-pack
[ -x "$pack" ] || { echo "crash-campaign: $pack is missing (scripts/build.sh makes it)" >&2; exit 1; }

# ---- The Wine server of the campaign's prefix, found by the folder it runs in.
# Whichever binary it is: a Wine program that finds no server starts one by
# itself through Debian's "wineserver" script, which runs the 64-bit server
# (not persistent) whatever the program's width.
server_dir_name() { printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")"; }
server_pid() {
  local name pid
  name=$(server_dir_name)
  for pid in $(pgrep -x 'wineserver(32|64)?'); do
    case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in */"$name") echo "$pid"; return;; esac
  done
}
# Whether the server is the campaign's own: started by it, persistent.
own_server() { [ "$(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)" = "$CORVANE_WINESERVER -p " ]; }
# Waits (up to $2 seconds) until the command $1 holds; false when it never did.
wait_until() {
  local condition=$1 end=$((SECONDS + $2))
  until eval "$condition"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.05
  done
}
# The longest any of these waits may take, on the most loaded machine: far
# more than any of them takes (under a second); only a hang reaches it.
patience=300
# The Wine processes of the campaign's prefix whose command line matches the
# extended expression $1 (all started by this script: they carry its
# WINEPREFIX; Windows programs show as "<path>.exe ...").
prefix_pids() {
  local pid
  for pid in $(pgrep -f "$1"); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
}
prefix_wine_pids() { prefix_pids '\.exe|wineserver|wine64|wine-preloader'; }
# Kills a process noted a moment ago, only while it still is this prefix's
# server or a program of this prefix: a noted pid may have ended and been
# given to another program since (the kernel hands pids out again once they
# wrap around), which may be another test's.
kill_own() {
  local pid=$1
  [ -n "$pid" ] || return 0
  case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in
    */"$(server_dir_name)") kill -9 "$pid" 2>/dev/null; return 0 ;;
  esac
  { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && kill -9 "$pid" 2>/dev/null
  return 0
}
# Whether a run's record is on disk beside the installation folder: a run
# that has one is not finished, and what it wrote to the registry need not
# have been flushed yet.
run_record_on_disk() { compgen -G "$base_unix/Orvell/~*/record" >/dev/null; }
# The server saves the registry when it is asked to end (it saves only
# every 30 s otherwise); a stopped one is let go on to do so.
save_and_end_server() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null
  kill -CONT "$pid" 2>/dev/null
  wait_until '[ -z "$(server_pid)" ]' $patience || { echo "crash-campaign: the Wine server does not end" >&2; exit 1; }
}
# A power cut at this moment, with the server already stopped (from then on
# no Wine process can change a file's existence or the registry). With a
# run's record on disk the server is killed as it is (every registry write
# since its last save lost); without one, the run has not begun to change
# anything or has flushed all it wrote, which Windows would keep, so the
# server saves before it ends. Then every process of the prefix goes.
# Prints "unsaved" or "saved".
power_cut() {
  local server=$1
  if run_record_on_disk; then
    kill -KILL "$server" 2>/dev/null
    echo unsaved
  else
    save_and_end_server "$server"
    echo saved
  fi
  kill_wine
}
# The server killed, and with it every process of the prefix (a process
# waiting on the server does not always notice that it is gone), until a
# look finds none: a program that was being started at that moment (forked
# by one that is killed now) shows only after its parent, and would go on
# with the next server.
kill_wine() {
  local pid left end=$((SECONDS + patience))
  pid=$(server_pid)
  kill_own "$pid"
  while left=$(prefix_wine_pids); [ -n "$left" ]; do
    for pid in $left; do kill_own "$pid"; done
    [ $SECONDS -ge $end ] && { echo "crash-campaign: processes of the prefix outlive their kill: $left" >&2; exit 1; }
    sleep 0.05
  done
}
# The campaign's persistent server, the prefix's services and the desktop
# process, started with no output to hold, as scripts/test.sh starts them.
# A server that a program started by itself goes first (with its programs),
# and one that is still ending is waited for: beside either "wineserver -p"
# gives up.
wine_up() {
  local pid end=$((SECONDS + patience))
  until pid=$(server_pid); [ -n "$pid" ] && own_server "$pid"; do
    if [ -n "$pid" ]; then
      kill_wine
    else
      "$CORVANE_WINESERVER" -p >/dev/null 2>&1 </dev/null
    fi
    [ $SECONDS -ge $end ] && { echo "crash-campaign: the campaign's Wine server does not start" >&2; exit 1; }
    sleep 0.05
  done
  "$CORVANE_WINE" cmd /c exit >/dev/null 2>&1 </dev/null
  ("$CORVANE_WINE" explorer.exe /desktop >/dev/null 2>&1 </dev/null &)
  "$CORVANE_WINE" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null
}
# Makes what the registry holds now durable: the server saves and ends,
# then starts again.
wine_save() {
  local pid
  pid=$(server_pid)
  [ -n "$pid" ] && save_and_end_server "$pid"
  wine_up
}
run_wine() { "$CORVANE_WINE" "$@" </dev/null 2>/dev/null; }
# Wine's drive Z: is the Unix root.
zpath() { local p=$1; echo "Z:${p//\//\\}"; }

# A display of its own too: the suite's window tests drive the other one
# (its pointer, its keyboard focus), and the campaign's desktop and the
# programs it kills have no business there.
unset DISPLAY
source "$here/xvfb.sh"
cleanup() {
  "$CORVANE_WINESERVER" -k >/dev/null 2>&1 </dev/null
  kill_wine
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "crash-campaign: creating the campaign's Wine prefix"
  "$CORVANE_WINE" wineboot -i >/dev/null 2>&1 </dev/null
  "$CORVANE_WINESERVER" -w
fi
wine_up
# No window manager on the display (see scripts/bootstrap.sh).
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg"; then
  "$CORVANE_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
fi

# ---- The two products and their installers.
link_name="ZanticGC Campaign"
make_product() { # dir version files
  local dir=$1 version=$2 files=$3 i
  mkdir -p "$dir/bin" "$dir/data/maps" "$dir/empty-$version"
  printf 'launcher %s\n' "$version" >"$dir/ZanticGC.exe"
  printf 'version %s\n' "$version" >"$dir/v.txt"
  for i in $(seq 1 "$files"); do
    printf 'module %s of version %s\n' "$i" "$version" >"$dir/bin/m$i.dll"
    printf 'map %s of version %s %0600d\n' "$i" "$version" "$i" >"$dir/data/maps/map$i.dat"
  done
  head -c $((3 * 1024 * 1024)) /dev/zero | tr '\0' "$version" >"$dir/data/res.data"
}
cat >"$work/products/config.json" <<EOF
{"mode": 1, "channel": 30077, "lastrun": "ZanticGC.exe",
 "shortcut": {"desktop": [{"file": "ZanticGC.exe", "name": "$link_name"}], "taskbar": []}}
EOF
make_product "$work/products/v1" 1 12
make_product "$work/products/v2" 2 20
for v in 1 2; do
  "$pack" pack --stub "$programs/Corvane.exe" --config "$work/products/config.json" --folder "$work/products/v$v" \
    --out "$work/products/ZanticGC-setup-v$v.exe" >/dev/null || exit 1
done
# Version 3 is version 2 with one more entry at the end whose check sum does
# not match its data: its update fails after all else is unpacked.
python3 - "$work/products/v2" "$work/products/v3.zip" <<'EOF' || exit 1
import os, sys, zipfile
folder, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            archive.write(path, os.path.relpath(path, folder).replace(os.sep, "/"))
    archive.writestr("zz-last.txt", "the last entry\n")
data = bytearray(open(out, "rb").read())
central = data.rfind(b"PK\x01\x02")
local = int.from_bytes(data[central + 42:central + 46], "little")
for at in (central + 16, local + 14):
    data[at] ^= 0xFF
open(out, "wb").write(data)
EOF
"$pack" pack --stub "$programs/Corvane.exe" --config "$work/products/config.json" --archive "$work/products/v3.zip" \
  --out "$work/products/ZanticGC-setup-v3.exe" >/dev/null || exit 1

base_unix="$WINEPREFIX/drive_c/crash-campaign/Program Files"
folder_unix=$base_unix/Orvell/ZanticGC
mkdir -p "$base_unix"
base_win='C:\crash-campaign\Program Files'
folder_win="$base_win\\Orvell\\ZanticGC"
setup_v1=$(zpath "$work/products/ZanticGC-setup-v1.exe")
setup_v2=$(zpath "$work/products/ZanticGC-setup-v2.exe")
setup_v3=$(zpath "$work/products/ZanticGC-setup-v3.exe")
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC'
product_key='HKCU\Software\Orvell\ZanticGC'

# Whether this build's next start settles what a killed run left.
recovery=0
run_wine "$programs/engine-demo.exe" recover "$folder_win" >/dev/null && recovery=1

# ---- What the machine holds, as text: the installation folder (an empty
# one counts as none), the product's registry keys and its shortcuts.
# The values of a registry key as `reg query` prints them. Now and then, on a
# loaded machine, Wine cannot start reg.exe at all and says so instead
# ("Application could not be started ... ShellExecuteEx failed"; seen once,
# before the campaign kept one server of its own from its start to its end):
# it is asked again then, so that the campaign measures the installer, not
# that, and the campaign's output says so each time, so that it is seen.
reg_query() {
  local out attempt
  for attempt in 1 2 3 4 5; do
    out=$(run_wine reg query "$1" | tr -d '\r')
    case $out in
      *"could not be started"* | *"ShellExecuteEx failed"*)
        echo "crash-campaign: Wine could not start reg.exe to read $1 (attempt $attempt); asking again" >&2
        sleep 1 ;;
      *) break ;;
    esac
  done
  printf '%s\n' "$out"
}
describe() {
  if [ -d "$folder_unix" ] && [ -n "$(ls -A "$folder_unix")" ]; then
    (cd "$folder_unix" && find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r p; do
      if [ -d "$p" ] && [ ! -L "$p" ]; then echo "folder $p"; else echo "file $p $(sha1sum <"$p" | cut -c1-16)"; fi
    done)
  fi
  reg_query "$uninstall_key" | grep -v '^$' | grep -v '^HKEY' | sed 's|^ *|uninstall key: |' | LC_ALL=C sort
  reg_query "$product_key" | grep -v '^$' | grep -v '^HKEY' | sed 's|^ *|product key: |' | LC_ALL=C sort
  find "$WINEPREFIX/drive_c/users" "$WINEPREFIX/drive_c/ProgramData" -name "$link_name.lnk" 2>/dev/null |
    sed "s|^$WINEPREFIX/||; s|^|link |" | LC_ALL=C sort
}
hidden_folders() { ls -A "$base_unix/Orvell" 2>/dev/null | grep '^~' ; }

printf 'REGEDIT4\r\n\r\n[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZanticGC]\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Orvell\\ZanticGC]\r\n' \
  >"$work/products/remove-keys.reg"
reset_machine() {
  rm -rf "$base_unix/Orvell"
  find "$WINEPREFIX/drive_c/users" "$WINEPREFIX/drive_c/ProgramData" -name "$link_name.lnk" -delete 2>/dev/null
  find "$WINEPREFIX/drive_c/ProgramData" -path '*Start Menu/Programs/Orvell' -prune -exec rm -rf {} + 2>/dev/null
  run_wine regedit /s "$(zpath "$work/products/remove-keys.reg")"
}
install_v() { local setup=setup_v$1; run_wine "${!setup}" /q /D "$base_win" /log "$(zpath "$2")" >/dev/null; }

# The command of a scenario, started in the background; its pid in $run_pid.
start_command() { # scenario log
  case $1 in
    install|update) "$CORVANE_WINE" "$setup_v2" /q /D "$base_win" /log "$(zpath "$2")" </dev/null >/dev/null 2>&1 & ;;
    failed-update) "$CORVANE_WINE" "$setup_v3" /q /D "$base_win" /log "$(zpath "$2")" </dev/null >/dev/null 2>&1 & ;;
    uninstall) "$CORVANE_WINE" "$folder_win\\unins000.exe" /q /log "$(zpath "$2")" </dev/null >/dev/null 2>&1 & ;;
  esac
  run_pid=$!
}
run_command() { # scenario log: to its end
  if [ "$1" = uninstall ] && [ ! -f "$folder_unix/unins000.exe" ]; then return 0; fi
  start_command "$1" "$2"
  wait "$run_pid"
  # The uninstaller's copy ends a moment after the first instance.
  wait_for_command_end
}
# The processes of a running command: the installer, or the uninstaller and
# its temporary copy.
command_pids() { prefix_pids 'ZanticGC-setup-v|unins000\.exe'; }
wait_for_command_end() {
  wait_until '[ -z "$(command_pids)" ]' $patience ||
    { echo "crash-campaign: the command's processes do not end: $(command_pids)" >&2; exit 1; }
}
# The settling alone, with the package of the command that was ended (its
# shortcuts are what the run's record may name).
recover() { # scenario
  local package=$setup_v2
  [ "$1" = uninstall ] && package=$folder_win\\unins000.exe
  [ "$1" = failed-update ] && package=$setup_v3
  [ "$recovery" = 1 ] && run_wine "$programs/engine-demo.exe" recover "$folder_win" "$package" >/dev/null
}

prepare() { # scenario: the state before the command
  reset_machine
  case $1 in
    update|uninstall|failed-update) install_v 1 "$work/logs/prepare.log" ;;
  esac
}

# Waits for the command's process after a kill. On some kernels (this
# machine's among them) a thread that was just being made when the process
# was killed outlives the kill: the process stays a zombie whose last thread
# sleeps, and waiting for it never ends. Such threads are killed one by one.
reap_command() {
  local t end=$((SECONDS + patience))
  while [ -d "/proc/$run_pid/task" ]; do
    if [ "$(sed 's/.*) //' "/proc/$run_pid/stat" 2>/dev/null | cut -d' ' -f1)" = Z ]; then
      for t in /proc/"$run_pid"/task/*; do kill -9 "${t##*/}" 2>/dev/null; done
    fi
    [ $SECONDS -ge $end ] && { echo "crash-campaign: the killed command's process does not end" >&2; exit 1; }
    sleep 0.05
  done
  wait "$run_pid" 2>/dev/null
}

# Whether the log holds the run's exit code: the run has done all it does;
# what is left is Wine taking the process down.
run_ended() { grep -q '] exit code: ' "$1" 2>/dev/null; }

# The line of a scenario's log from which its kill moments are counted:
# the first line, or for the failed update the failed unpack, after which
# it takes itself back.
start_line() { # scenario
  case $1 in
    failed-update) echo '] unpack: failed' ;;
    *) echo '' ;;
  esac
}
# Waits until the program has written that line of its log (or has ended
# without it).
wait_for_start_line() { # log scenario
  local line end=$((SECONDS + patience))
  line=$(start_line "$2")
  until { [ -z "$line" ] && [ -s "$1" ]; } || { [ -n "$line" ] && grep -qF "$line" "$1" 2>/dev/null; } ||
    ! kill -0 "$run_pid" 2>/dev/null; do
    [ $SECONDS -ge $end ] && { echo "crash-campaign: the command writes no log" >&2; exit 1; }
    sleep 0.01
  done
}

# ---- The states before and after each command, from runs not interrupted.
declare -A before after seconds
for s in "${scenarios[@]}"; do
  prepare "$s"
  before[$s]=$(describe)
  # The kill moments fall within the time the command works: the shortest
  # of three runs (CORVANE_CAMPAIGN_CLEAN_RUNS), from the first line of its
  # log (the program has started; Wine's start of a process, a good part of
  # the whole, changes nothing on the machine) until the log holds the exit
  # code.
  seconds[$s]=1000
  for round in $(seq 1 "${CORVANE_CAMPAIGN_CLEAN_RUNS:-3}"); do
    [ "$round" -gt 1 ] && prepare "$s"
    clean_log="$work/logs/clean-$s.log"
    rm -f "$clean_log"
    start_command "$s" "$clean_log"
    wait_for_start_line "$clean_log" "$s"
    start=$(date +%s.%N)
    while kill -0 "$run_pid" 2>/dev/null && ! run_ended "$clean_log"; do sleep 0.01; done
    took=$(echo "$(date +%s.%N) - $start" | bc)
    wait "$run_pid"
    wait_for_command_end
    [ "$(echo "$took < ${seconds[$s]}" | bc)" = 1 ] && seconds[$s]=$took
  done
  after[$s]=$(describe)
  # A failed update changes nothing when it is not ended; the others must.
  if [ "$s" != failed-update ] && [ "${before[$s]}" = "${after[$s]}" ]; then
    echo "crash-campaign: $s changed nothing; stopping" >&2
    exit 1
  fi
  if [ "$s" = failed-update ] && { [ "${before[$s]}" != "${after[$s]}" ] || ! grep -q '] exit code: 8' "$clean_log"; }; then
    echo "crash-campaign: the failed update did not fail with code 8 and leave the earlier installation; stopping" >&2
    exit 1
  fi
  echo "crash-campaign: $s takes ${seconds[$s]} s uninterrupted (the shortest run)"
done
echo "crash-campaign: recovery at the next start: $([ "$recovery" = 1 ] && echo yes || echo "none in this build")"

report=$work/report.txt
: >"$report"
declare -A good during
for s in "${scenarios[@]}"; do good[$s]=0; during[$s]=0; done
# Round by round, each scenario once per round: a campaign stopped early
# still has as many points of each.
for i in $(seq 1 "$count"); do
  for s in "${scenarios[@]}"; do
    kind=process
    [ $((i % 2)) -eq 0 ] && [ "${CORVANE_CAMPAIGN_KILLS:-both}" = both ] && kind=server
    log="$work/logs/$s-$i.log"
    rm -f "$log"
    prepare "$s"
    [ "$kind" = server ] && wine_save
    # A moment within the uninterrupted run's working time (in milliseconds
    # after the first line of its log).
    span=$(echo "${seconds[$s]} * 1000 / 1" | bc)
    delay_ms=$(( (RANDOM * 32768 + RANDOM) % (span > 20 ? span : 20) ))
    server=$(server_pid)
    # The server runs until the campaign ends it: its pid is not handed to
    # another program meanwhile, and is signalled below without a look.
    [ "$kind" = server ] && [ -z "$server" ] && { echo "crash-campaign: no Wine server" >&2; exit 1; }
    start_command "$s" "$log"
    wait_for_start_line "$log" "$s"
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    ended_before=0
    registry=""
    # A run that has ended is not killed. Nothing slow between that look and
    # the kill: for a power cut the server is stopped before the look, so
    # that the run cannot finish in between; otherwise the started process
    # goes first, the rest (the uninstaller's copy) after.
    [ "$kind" = server ] && kill -STOP "$server" 2>/dev/null
    if run_ended "$log"; then
      ended_before=1
      [ "$kind" = server ] && kill -CONT "$server" 2>/dev/null
    elif [ "$kind" = server ]; then
      registry=$(power_cut "$server")
    else
      kill -KILL "$run_pid" 2>/dev/null
      for pid in $(command_pids); do kill_own "$pid"; done
    fi
    reap_command
    [ "$kind" = server ] && [ "$ended_before" = 0 ] && wine_up
    wait_for_command_end
    [ "$ended_before" = 0 ] && during[$s]=$((during[$s] + 1))
    kept_after_kill=$(hidden_folders | wc -l)
    recover "$s"
    found=$(describe)
    verdict=""
    if [ "$found" = "${before[$s]}" ]; then state=before
    elif [ "$found" = "${after[$s]}" ]; then state=after
    else
      state=neither
      verdict="neither state: $(diff <(echo "${before[$s]}") <(echo "$found") | grep '^[<>]' | head -8 | tr '\n' ';') / against after: $(diff <(echo "${after[$s]}") <(echo "$found") | grep '^[<>]' | head -8 | tr '\n' ';')"
    fi
    run_command "$s" "$work/logs/$s-$i-again.log"
    again=$(describe)
    left=$(hidden_folders | tr '\n' ' ')
    [ "$again" != "${after[$s]}" ] && verdict="$verdict; run again: $(diff <(echo "${after[$s]}") <(echo "$again") | grep '^[<>]' | head -8 | tr '\n' ';')"
    [ -n "$left" ] && verdict="$verdict; hidden folders left after the run again: $left"
    line="$s $i: $kind kill ${delay_ms} ms into the run$([ "$ended_before" = 1 ] && echo " (the run had ended)")${registry:+ (registry $registry)}: $kept_after_kill hidden folder(s) after the kill, then $state"
    if [ -z "$verdict" ]; then
      good[$s]=$((good[$s] + 1))
      echo "$line: consistent" >>"$report"
    else
      echo "$line: NOT consistent: $verdict" | tee -a "$report"
    fi
  done
done
failed=0
for s in "${scenarios[@]}"; do
  echo "$s: ${good[$s]} of $count consistent (${during[$s]} of the kills came while it worked)" | tee -a "$report"
  [ "${good[$s]}" -eq "$count" ] || failed=1
done
reset_machine
echo "crash-campaign: details in $report"
exit $failed
