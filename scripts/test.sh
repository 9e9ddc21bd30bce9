#!/usr/bin/env bash
# Sets up the machine if needed, builds everything and runs all tests under
# Wine (with a virtual X display when there is none).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/bootstrap.sh"
source "$here/env.sh"
bash "$here/build.sh"
# The images themselves, without running them: the deliverables' kind and
# payload slot, imports against exports, and that every delay-loaded import
# binds on its first call (in each tree that was built).
if [ -f "$CORVANE_BUILD_DIR/bin/Corvane.exe" ]; then
  bash "$here/check-deliverables.sh"
  bash "$here/check-abi.sh"
fi
bash "$here/check-delay-imports.sh"

# The pure code on this machine, no Wine: its unit tests and the packer's, also
# under the sanitizers, and every fuzz target for a few seconds. Skipped when
# only chosen tests run (ctest arguments given), unless CORVANE_NATIVE_CHECKS=1.
if [ $# -eq 0 ] || [ "${CORVANE_NATIVE_CHECKS:-0}" = 1 ]; then
  bash "$here/native.sh" test
  bash "$here/fuzz.sh" --fixed "${CORVANE_FUZZ_RUNS:-50000}"
  # The benchmark still runs end to end: one pair on a tiny generated
  # product (some seconds; its figures mean nothing). It ends the Wine
  # server it used, so it goes before the one the tests share starts.
  bash "$here/bench.sh" --files 30 --scale 0.02 --pairs 1 | tail -4
fi

cleanup() {
  "$CORVANE_WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

source "$here/xvfb.sh"

# One Wine server for the whole run: each test program starts in
# milliseconds instead of seconds. One left from an earlier session (a
# benchmark, a demo) goes first: its desktop may belong to another display,
# or to none.
"$CORVANE_WINESERVER" -k >/dev/null 2>&1 </dev/null || true
"$CORVANE_WINESERVER" -p >/dev/null 2>&1 </dev/null || true
# Start the prefix's own services once, before test programs start in
# parallel (two first starts at the same moment can hang one of them).
"$CORVANE_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
# The same for the desktop process, which the first program with a window
# would start otherwise: it would inherit that test's output pipe, and ctest
# waits for the pipe to close, so that test "ran" until the desktop ended at
# the next quiet moment (36 to 300 s). Started here with no output, it lives
# until the end of the run; the second call returns once it is ready.
("$CORVANE_WINE" explorer.exe /desktop >/dev/null 2>&1 </dev/null &)
"$CORVANE_WINE" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null || true

cd "$CORVANE_RUN_BUILD_DIR"
# No test is run again: a test that hangs past its time limit has found a
# fault (a hang), and fails the run like a failed assertion. The end of the
# log names every test that ran out of time, and every test that ran more
# than once (when the caller asks for that with --repeat).
mkdir -p Testing/Temporary
output=Testing/Temporary/CorvaneTestOutput.log
status=0
ctest --output-on-failure -j "${CORVANE_TEST_JOBS:-2}" --timeout 600 "$@" 2>&1 | tee "$output" || status=$?
bash "$here/test-summary.sh" "$output"
exit "$status"
