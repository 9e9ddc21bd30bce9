#!/usr/bin/env bash
# Runs every fuzz target of build/native-san.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#     The long runs: SECONDS each (default 60) with a random seed, starting
#     from the seeds in tests/fuzz/seeds and the corpus that earlier runs grew
#     in build/native-san/fuzz-corpus (which they grow further).
#   scripts/fuzz.sh --fixed RUNS [TARGET...]
#     The step of the test run: RUNS inputs each from a fixed seed and the
#     committed seeds alone, nothing kept, so that the same tree gives the
#     same result on every machine and in every run.
#
# Exits non-zero when a target finds a crash, a sanitizer report or a broken
# property; the input that shows it is kept in
# build/native-san/fuzz-findings/<target>/.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
fixed=0
if [ "${1:-}" = --fixed ]; then
  fixed=1
  shift
fi
amount=${1:-60}
shift || true
san=$CORVANE_BUILD_DIR/native-san
[ -d "$san/fuzz" ] || bash "$here/native.sh" sanitize || exit 1

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$san"/fuzz/*_fuzz; do targets+=("$(basename "$f" _fuzz)"); done
fi

failed=()
for t in "${targets[@]}"; do
  seeds=$corvane_root/tests/fuzz/seeds/$t findings=$san/fuzz-findings/$t
  mkdir -p "$findings"
  log=$findings/last-run.log
  if [ $fixed = 1 ]; then
    # New inputs go to a scratch folder that is thrown away: the committed
    # seeds stay as they are, and the next run starts from the same place.
    scratch=$(mktemp -d)
    limit=(-seed=1 -runs="$amount")
    corpora=("$scratch" "$seeds")
  else
    scratch=
    corpus=$san/fuzz-corpus/$t
    mkdir -p "$corpus"
    limit=(-max_total_time="$amount")
    corpora=("$corpus" "$seeds")
  fi
  ASAN_OPTIONS=detect_leaks=1 "$san/fuzz/${t}_fuzz" "${limit[@]}" -timeout=25 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "${corpora[@]}" >"$log" 2>&1
  rc=$?
  [ -z "$scratch" ] || rm -rf "$scratch"
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ $rc -ne 0 ]; then
    failed+=("$t")
    echo "fuzz: $t: FINDING (exit $rc), see $log"
    grep -a -m3 -E 'ERROR|property broken|runtime error|Test unit written' "$log" | sed 's/^/    /'
  elif [ $fixed = 1 ]; then
    echo "fuzz: $t: ${runs:-?} inputs from seed 1, nothing found"
  else
    echo "fuzz: $t: ${amount}s, ${runs:-?} inputs, nothing found"
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: findings in ${failed[*]}" >&2; exit 1; }
