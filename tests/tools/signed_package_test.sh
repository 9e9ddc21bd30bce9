#!/usr/bin/env bash
# The installer's signature self-check against osslsigncode, on real packed
# installers (Corvane.exe with a configuration and a product archive):
# - signed with a throw-away self-signed certificate, once with -h sha256
#   and once with -h sha1, the digest our check computes (the native probe,
#   with OpenSSL's hash functions in place of the system's) is the one the
#   signature carries and the one osslsigncode calculates, and both say the
#   file is intact;
# - one byte changed after signing in the configuration, the archive or the
#   image, both refuse it;
# - under Wine, the real Corvane.exe installs the signed installer and
#   refuses each altered one with the package check: nothing installed, the
#   log says why.
# Usage: signed_package_test.sh <native corvane-pack> <folder of the Windows programs>
set -uo pipefail
native=$1 bin=$2
probe=$(dirname "$(dirname "$native")")/tests/authenticode_probe
source "$(dirname "$0")/../../scripts/env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }
[ -x "$probe" ] || { echo "FAIL: $probe is missing (scripts/native.sh build)"; exit 1; }

mkdir -p "$work/product"
head -c 50000 /dev/urandom >"$work/product/ZanticGC.exe"
printf 'game data' >"$work/product/data.txt"
printf '{"mode":1,"quiet":true,"lastrun":"ZanticGC.exe","channel":30001}' >"$work/config.json"
"$native" pack --stub "$bin/Corvane.exe" --config "$work/config.json" --folder "$work/product" \
  --out "$work/setup.exe" >/dev/null || fail "pack"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Corvane signature test" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fail "openssl could not make a certificate"
[ "$("$probe" "$work/setup.exe")" = none ] || fail "the unsigned installer is not seen as unsigned"

# Offsets of a byte in each part: in the configuration text (a key's name:
# the text still parses), in the archive, and in the image's resources (read
# only after the check, so the changed program still runs to refuse itself).
read -r config_at archive_at image_at < <(python3 - "$work/setup.exe" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
pe = struct.unpack('<I', b[0x3C:0x40])[0]
p = struct.unpack('<I', b[pe - 4:pe])[0]
n = struct.unpack('<I', b[p:p + 4])[0]
sections = struct.unpack('<H', b[pe + 6:pe + 8])[0]
table = pe + 24 + struct.unpack('<H', b[pe + 20:pe + 22])[0]
for i in range(sections):
    entry = table + 40 * i
    if b[entry:entry + 5] == b'.rsrc':
        size, offset = struct.unpack('<II', b[entry + 16:entry + 24])
        rsrc = offset + size // 2
print(p + 4 + 5, p + 8 + n + 40, rsrc)
PY
)
alter() { # file offset out
  python3 - "$1" "$2" "$3" <<'PY'
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
b[int(sys.argv[2])] ^= 0x01
open(sys.argv[3], 'wb').write(b)
PY
}
digest_of() { sed -n "s/^$2 message digest *: *\([0-9A-Fa-f]*\).*/\1/p" "$1" | tr 'a-f' 'A-F'; }

for hash in sha256 sha1; do
  signed=$work/signed-$hash.exe
  osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "ZanticGC" -h $hash \
    -in "$work/setup.exe" -out "$signed" >"$work/sign.log" 2>&1 || fail "osslsigncode sign -h $hash: $(cat "$work/sign.log")"
  osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.log" 2>&1 ||
    fail "osslsigncode verify -h $hash: $(tail -3 "$work/verify.log")"
  "$probe" "$signed" >"$work/probe.txt"
  [ "$(sed -n 1p "$work/probe.txt")" = intact ] || fail "$hash: our check does not find the signed installer intact"
  ours=$(sed -n 2p "$work/probe.txt")
  [ "${ours%% *}" = $hash ] || fail "$hash: our check reads the algorithm as '${ours%% *}'"
  [ -n "${ours#* }" ] && [ "${ours#* }" = "$(digest_of "$work/verify.log" Current)" ] &&
    [ "${ours#* }" = "$(digest_of "$work/verify.log" Calculated)" ] ||
    fail "$hash: our digest ${ours#* } is not osslsigncode's: $(grep -i 'message digest' "$work/verify.log")"
  for part in config archive image; do
    at_name=${part}_at
    altered=$work/altered-$part-$hash.exe
    alter "$signed" "${!at_name}" "$altered"
    [ "$("$probe" "$altered" | head -1)" = broken ] || fail "$hash: our check accepts a changed byte in the $part"
    osslsigncode verify -CAfile "$work/cert.pem" -in "$altered" >"$work/verify.log" 2>&1 &&
      fail "$hash: osslsigncode verifies a changed byte in the $part"
    [ "$(digest_of "$work/verify.log" Current)" != "$(digest_of "$work/verify.log" Calculated)" ] ||
      fail "$hash: osslsigncode sees no other digest after a changed byte in the $part"
  done
done

echo "== Under Wine: the signed installer installs, an altered one is refused"
export CORVANE_STATS_HOST=   # reports off
base_unix=$work/base
mkdir -p "$base_unix"
folder_unix=$base_unix/Orvell/ZanticGC
run_installer() { # installer log
  "$CORVANE_WINE" "$(winpath "$1")" /q /D "$(winpath "$base_unix")" /log "$(winpath "$2")" >/dev/null 2>&1
}
"$CORVANE_WINE" reg delete 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC' /f >/dev/null 2>&1
for part in config archive image; do
  run_installer "$work/altered-$part-sha256.exe" "$work/$part.log"
  code=$?
  [ $code -eq 0 ] || fail "the installer altered in its $part ended with $code, not the package check's 0"
  [ ! -e "$folder_unix" ] || fail "the installer altered in its $part installed: $(ls -A "$folder_unix" | tr '\n' ' ')"
  grep -q 'package check: failed' "$work/$part.log" || fail "no failed package check in the log: $(cat "$work/$part.log")"
done
run_installer "$work/signed-sha256.exe" "$work/signed.log"
code=$?
[ $code -eq 0 ] || fail "the signed installer ended with $code"
grep -q 'package check: passed' "$work/signed.log" || fail "the signed installer's check did not pass: $(cat "$work/signed.log")"
cmp -s "$folder_unix/data.txt" "$work/product/data.txt" || fail "the signed installer did not install the product"
if [ -e "$folder_unix/unins000.exe" ]; then
  "$CORVANE_WINE" "$(winpath "$folder_unix/unins000.exe")" /q >/dev/null 2>&1 || fail "the uninstall ended with $?"
fi

[ $failures -eq 0 ] && echo "signed packages: all checks passed"
exit $((failures > 0))
