#!/usr/bin/env bash
# scripts/test-summary.sh <ctest output>
#
# The end of a test run's log: every test that ctest started more than once
# (asked for with --repeat) and every test that ran out of time, by name, so
# that a hang or a test that passed only when run again shows in the log of
# every run (CI's too) instead of passing unseen. Prints "none" when there
# is nothing to say. Reads the console output of ctest.
set -euo pipefail
awk '
  # "        Start 420: installer_gui"
  /^ *Start +[0-9]+: / { sub(/^ *Start +[0-9]+: /, ""); started[$0]++ }
  # "420/460 Test #420: installer_gui ......***Timeout 600.01 sec"
  /Test +#[0-9]+: .*\*\*\*Timeout/ {
    name = $0
    sub(/^.*Test +#[0-9]+: /, "", name)
    sub(/ \.+.*$/, "", name)
    timedOut[name]++
  }
  END {
    print "== Tests run more than once or out of time"
    said = 0
    for (name in started) if (started[name] > 1) { print "run " started[name] " times: " name; said = 1 }
    for (name in timedOut) { print "ran out of time" (timedOut[name] > 1 ? " " timedOut[name] " times" : "") ": " name; said = 1 }
    if (!said) print "none"
  }
' "$1"
