#!/usr/bin/env bash
# The skin packer on small fixtures: a good skin packs; a description that
# does not parse, an entry naming a missing file and a repeated id are
# refused with a clear message and leave no package behind.
set -uo pipefail
pack=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/images" "$work/fonts"
printf '\x89PNG\r\n\x1a\nrest of a picture' > "$work/images/a.png"
printf '\x89PNG\r\n\x1a\nanother picture' > "$work/images/b.png"
echo '{"Height":-14}' > "$work/fonts/f.json"
good='{"cfg": {"MainWindow": {}}, "res": {"images": [{"id": 100, "name": "a.png"}, {"id": 101, "name": "b.png"}], "fonts": [{"id": 116, "name": "f.json"}]}}'

# expect <name> <description text> <exit code> <text the message must hold>
expect() {
  local name=$1 description=$2 code=$3 message=$4
  printf '%s' "$description" > "$work/skin.json"
  rm -f "$work/out.uir"
  local output
  output=$("$pack" "$work/skin.json" "$work/out.uir" 2>&1)
  local got=$?
  [ "$got" = "$code" ] || fail "$name: exit code $got, expected $code ($output)"
  case "$output" in *"$message"*) ;; *) fail "$name: message '$output' lacks '$message'" ;; esac
  if [ "$code" != 0 ] && [ -e "$work/out.uir" ]; then fail "$name: a package was written"; fi
}

expect "good skin" "$good" 0 "3 blobs"
# The package: magic, the description's length, and the blobs in id order.
[ "$(head -c 4 "$work/out.uir")" = ".uir" ] || fail "good skin: no .uir magic"
grep -q 'rest of a picture' "$work/out.uir" || fail "good skin: image bytes missing"

expect "not JSON" '{"cfg": {}, "res": {' 1 "does not parse"
expect "trailing text" "$good x" 1 "does not parse"
expect "duplicate key" '{"cfg": {}, "cfg": {}, "res": {}}' 1 "does not parse"
expect "missing file" '{"cfg": {}, "res": {"images": [{"id": 100, "name": "gone.png"}]}}' 1 \
  'id 100 names a missing file: images/gone.png'
expect "duplicate id" '{"cfg": {}, "res": {"images": [{"id": 100, "name": "a.png"}], "fonts": [{"id": 100, "name": "f.json"}]}}' 1 \
  'duplicate id 100: used by fonts/f.json and images/a.png'
expect "id not a number" '{"cfg": {}, "res": {"images": [{"id": "100", "name": "a.png"}]}}' 1 'integer "id"'
expect "no cfg" '{"res": {}}' 1 '"cfg"'
printf 'plain text' > "$work/images/c.png"
expect "not a PNG" '{"cfg": {}, "res": {"images": [{"id": 100, "name": "c.png"}]}}' 1 "images/c.png is not a PNG image"
printf '{"Height": ' > "$work/fonts/bad.json"
expect "broken font" '{"cfg": {}, "res": {"fonts": [{"id": 116, "name": "bad.json"}]}}' 1 "fonts/bad.json does not parse"

if [ "$failures" = 0 ]; then echo "skin-pack: all cases passed"; fi
exit $((failures > 0))
