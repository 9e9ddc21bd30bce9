#!/usr/bin/env bash
# Runs every fuzz target of build/native-san for SECONDS each (default 60),
# starting from the seeds in tests/fuzz/seeds and the corpus that earlier runs
# grew in build/native-san/fuzz-corpus. Exits non-zero when a target finds a
# crash, a sanitizer report or a broken property; the input that shows it is
# kept in build/native-san/fuzz-findings/<target>/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
seconds=${1:-60}
shift || true
san=$CORVANE_BUILD_DIR/native-san
[ -d "$san/fuzz" ] || bash "$here/native.sh" sanitize || exit 1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$san"/fuzz/*_fuzz; do targets+=("$(basename "$f" _fuzz)"); done
fi

failed=()
for t in "${targets[@]}"; do
  corpus=$san/fuzz-corpus/$t findings=$san/fuzz-findings/$t
  mkdir -p "$corpus" "$findings"
  log=$findings/last-run.log
  ASAN_OPTIONS=detect_leaks=1 "$san/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$corvane_root/tests/fuzz/seeds/$t" \
    >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ $rc -ne 0 ]; then
    failed+=("$t")
    echo "fuzz: $t: FINDING (exit $rc), see $log"
    grep -m3 -E 'ERROR|property broken|runtime error|Test unit written' "$log" | sed 's/^/    /'
  else
    echo "fuzz: $t: ${seconds}s, ${runs:-?} inputs, nothing found"
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: findings in ${failed[*]}" >&2; exit 1; }
