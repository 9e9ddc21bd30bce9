# Sourced by the tests of the source checks in tools/: a work folder for
# small trees that break a rule, and the expectation that the check fails on
# one of them and names the fault. Expects $checker (the check's script).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect_fault() {  # expect_fault <name> <text the report must hold>
  local output
  if output=$(python3 "$checker" "$work/$1"); then
    echo "FAIL: $1 passed the check"; exit 1
  fi
  grep -qF -- "$2" <<<"$output" || { echo "FAIL: $1 reported: $output"; exit 1; }
  echo "ok: $1"
}
