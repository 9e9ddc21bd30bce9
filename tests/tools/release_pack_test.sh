#!/usr/bin/env bash
# Release engineering end to end, with the real programs:
# - the build machine's corvane-pack and the Windows one (under Wine) write
#   the same bytes from the same input, for a folder, an archive and an
#   uninstaller-style file;
# - packing the same folder twice gives the same installer, whatever the
#   files' times;
# - an installer signed with Authenticode (osslsigncode, a throw-away
#   self-signed certificate made here with openssl) verifies, still reads as a
#   package, installs quietly under Wine ("Corvane.exe /q /D") with the same
#   result as the unsigned one, and writes the same unins000.exe (Corvane.exe's
#   image with its configuration), which uninstalls quietly.
# Usage: release_pack_test.sh <native corvane-pack> <folder of the Windows programs>
set -uo pipefail
native=$1 bin=$2
source "$(dirname "$0")/../../scripts/env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }
wine_pack() { "$CORVANE_WINE" "$bin/corvane-pack.exe" "$@"; }
same() { cmp -s "$1" "$2" || fail "$3: $(basename "$1") and $(basename "$2") differ"; }

mkdir -p "$work/product/数据" "$work/product/empty"
head -c 70000 /dev/urandom >"$work/product/ZanticGC.exe"
printf 'game data' >"$work/product/数据/游戏.dat"
printf 'readme\r\n' >"$work/product/readme.txt"
printf '{"mode":1,"theme":"default","lastrun":"ZanticGC.exe","channel":30001}' >"$work/config.json"
printf '{"mode":0,"channel":9}' >"$work/u.json"

echo "== The native and the Windows packer write the same bytes"
stub=$bin/Corvane.exe
"$native" pack --stub "$stub" --config "$work/config.json" --folder "$work/product" --out "$work/native.exe" >/dev/null ||
  fail "native pack --folder"
wine_pack pack --stub "$(winpath "$stub")" --config "$(winpath "$work/config.json")" \
  --folder "$(winpath "$work/product")" --out "$(winpath "$work/windows.exe")" >/dev/null || fail "Windows pack --folder"
same "$work/native.exe" "$work/windows.exe" "--folder"
"$native" inspect --json "$work/native.exe" >"$work/native.json" || fail "native inspect --json"
python3 - "$work/native.json" "$work/archive.zip" "$work/native.exe" <<'PY' || fail "inspect --json does not describe the archive"
import json, struct, sys, zipfile
report = json.load(open(sys.argv[1]))
image = open(sys.argv[3], 'rb').read()
p = report["payloadOffset"]; n = struct.unpack('<I', image[p:p+4])[0]
m = struct.unpack('<I', image[p+4+n:p+8+n])[0]
open(sys.argv[2], 'wb').write(image[p+8+n:p+8+n+m])
entries = {e["name"]: e for e in report["archive"]["entries"]}
with zipfile.ZipFile(sys.argv[2]) as z:
    assert [i.filename for i in z.infolist()] == [e["name"] for e in report["archive"]["entries"]]
    for info in z.infolist():
        e = entries[info.filename]
        assert e["size"] == info.file_size and e["crc32"] == "%08x" % info.CRC, info.filename
        assert info.date_time == (1980, 1, 1, 0, 0, 0), info.date_time
assert report["stub"]["fileVersion"], report["stub"]
assert report["config"]["lastrun"] == "ZanticGC.exe"
PY
"$native" pack --stub "$stub" --config "$work/config.json" --archive "$work/archive.zip" --out "$work/native-a.exe" >/dev/null
wine_pack pack --stub "$(winpath "$stub")" --config "$(winpath "$work/config.json")" \
  --archive "$(winpath "$work/archive.zip")" --out "$(winpath "$work/windows-a.exe")" >/dev/null
same "$work/native-a.exe" "$work/windows-a.exe" "--archive"
same "$work/native-a.exe" "$work/native.exe" "--archive of the folder's archive"
"$native" pack --stub "$stub" --config "$work/u.json" --uninstaller --out "$work/native-u.exe" >/dev/null
wine_pack pack --stub "$(winpath "$stub")" --config "$(winpath "$work/u.json")" --uninstaller \
  --out "$(winpath "$work/windows-u.exe")" >/dev/null
same "$work/native-u.exe" "$work/windows-u.exe" "--uninstaller"

echo "== Packing the same folder again gives the same installer"
touch -d '2001-02-03 04:05:06' "$work/product/readme.txt" "$work/product/数据"
mv "$work/product/ZanticGC.exe" "$work/ZanticGC.exe" && mv "$work/ZanticGC.exe" "$work/product/ZanticGC.exe"
"$native" pack --stub "$stub" --config "$work/config.json" --folder "$work/product" --out "$work/again.exe" >/dev/null
same "$work/native.exe" "$work/again.exe" "packed twice"

echo "== Signing: the signed installer verifies and installs like the unsigned one"
# The installer as it ships: Corvane.exe with the product, run quietly.
"$native" pack --stub "$stub" --config "$work/config.json" --folder "$work/product" \
  --out "$work/setup.exe" >/dev/null || fail "pack on Corvane.exe"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Corvane release test" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fail "openssl could not make a certificate"
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "ZanticGC" -h sha256 \
  -in "$work/setup.exe" -out "$work/setup-signed.exe" >"$work/sign.log" 2>&1 || fail "osslsigncode sign: $(cat "$work/sign.log")"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/setup-signed.exe" >"$work/verify.log" 2>&1 ||
  fail "osslsigncode verify: $(tail -5 "$work/verify.log")"
grep -q 'Signature verification: ok' "$work/verify.log" || fail "no successful verification in: $(tail -5 "$work/verify.log")"
"$native" inspect --json "$work/setup-signed.exe" >"$work/signed.json" || fail "the signed installer does not read"
python3 - "$work/native.json" "$work/signed.json" <<'PY' || fail "the signed installer's payload differs"
import json, sys
plain, signed = (json.load(open(f)) for f in sys.argv[1:])
assert signed["signature"] and signed["trailingBytes"] >= signed["signature"]["size"], signed
assert plain["archive"]["entries"] == signed["archive"]["entries"] and plain["config"] == signed["config"]
PY

base='C:\Program Files'
folder="$base\\Orvell\\ZanticGC"
export CORVANE_STATS_HOST=   # reports off
folder_unix() { "$CORVANE_WINE" winepath -u "$folder" 2>/dev/null | tr -d '\r'; }
install_and_snapshot() { # installer snapshot-file
  "$CORVANE_WINE" "$(winpath "$1")" /q /D "$base" >"$work/install.log" 2>&1
  local code=$?
  [ $code -eq 0 ] || fail "quiet install of $(basename "$1") ended with $code"
  local unix
  unix=$(folder_unix)
  (cd "$unix" && find . -type f ! -name unins000.exe -exec sha256sum {} + | sort -k2) >"$2"
  (cd "$unix" && find . -type d | sort) >>"$2"
  cp "$unix/unins000.exe" "$2.unins000.exe"
  # unins000.exe with its header checksum field left out (printed apart).
  python3 - "$2.unins000.exe" >>"$2" <<'PY'
import hashlib, struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
at = struct.unpack('<I', b[0x3C:0x40])[0] + 4 + 20 + 64
b[at:at+4] = b'\0\0\0\0'
print("unins000.exe", hashlib.sha256(b).hexdigest(), len(b))
PY
}
checksum_of() { od -An -tu4 -j$(($(od -An -tu4 -j60 -N4 "$1" | tr -d ' ') + 88)) -N4 "$1" | tr -d ' '; }
# The installed unins000.exe run quietly, as a deployment script runs it: it
# moves itself to the temporary folder and its first instance waits for that
# copy and ends with its result; the copy then removes the first instance's
# file and the folder.
uninstall_quietly() {
  local unix
  unix=$(folder_unix)
  "$CORVANE_WINE" "$folder\\unins000.exe" /q >"$work/uninstall.log" 2>&1
  local code=$?
  [ $code -eq 0 ] || fail "quiet uninstall ended with $code"
  [ ! -e "$unix/ZanticGC.exe" ] || fail "the uninstaller left the product behind"
  # Its temporary copy removes the installed uninstaller and the folder a
  # moment after the first instance has ended.
  for _ in $(seq 100); do [ -e "$unix" ] || break; sleep 0.1; done
  [ ! -e "$unix" ] || fail "the uninstaller left its folder behind: $(ls -A "$unix" | tr '\n' ' ')"
  "$CORVANE_WINE" reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
    2>/dev/null | grep -qi 'unins000\|ZanticGC' && fail "the uninstaller left something for the next start of Windows"
  "$CORVANE_WINE" reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC' >/dev/null 2>&1 &&
    fail "the uninstaller left the registration behind"
}
# unins000.exe is Corvane.exe's image as the installer wrote it (payload
# offset slot pointing past the image; header checksum aside), then its
# configuration.
is_corvane_image() { # unins000.exe
  python3 - "$1" "$stub" <<'PY'
import struct, sys
unins, stub = (bytearray(open(f, 'rb').read()) for f in sys.argv[1:])
pe = struct.unpack('<I', stub[0x3C:0x40])[0]
stub[pe - 4:pe] = struct.pack('<I', len(stub))
checksum = pe + 4 + 20 + 64
for image in (unins, stub):
    image[checksum:checksum + 4] = b'\0\0\0\0'
assert unins[:len(stub)] == stub, "unins000.exe does not start with Corvane.exe's image"
n = struct.unpack('<I', unins[len(stub):len(stub) + 4])[0]
assert len(unins) == len(stub) + 4 + n, (len(unins), len(stub), n)
PY
}
"$CORVANE_WINE" reg delete 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC' /f >/dev/null 2>&1
install_and_snapshot "$work/setup.exe" "$work/unsigned.tree"
is_corvane_image "$work/unsigned.tree.unins000.exe" || fail "unins000.exe of the unsigned installer is not right"
uninstall_quietly
install_and_snapshot "$work/setup-signed.exe" "$work/signed.tree"
# The same files, folders and uninstaller; only the uninstaller's header
# checksum may differ: the signed installer's checksum belongs to the signed
# file, so its copy has none (0), while the unsigned one keeps the stub's.
diff "$work/unsigned.tree" "$work/signed.tree" >/dev/null || fail "signed and unsigned installs differ: $(diff "$work/unsigned.tree" "$work/signed.tree" | head)"
grep -q '^unins000.exe ' "$work/signed.tree" || fail "no unins000.exe was written"
is_corvane_image "$work/signed.tree.unins000.exe" || fail "unins000.exe of the signed installer is not Corvane.exe's image"
[ "$(checksum_of "$work/signed.tree.unins000.exe")" = 0 ] || fail "unins000.exe of the signed installer keeps the signed file's checksum"
[ "$(checksum_of "$work/unsigned.tree.unins000.exe")" = "$(checksum_of "$stub")" ] ||
  fail "unins000.exe of the unsigned installer does not keep the stub's checksum"
grep -q ' ./ZanticGC.exe$' "$work/signed.tree" && grep -q "$(sha256sum <"$work/product/数据/游戏.dat" | cut -d' ' -f1)  ./数据/游戏.dat" \
  "$work/signed.tree" || fail "the signed installer did not install the product's files"
# Its unins000.exe: the stub without the signature's directory entry, and
# the recorded installation.
"$native" inspect --json "$work/signed.tree.unins000.exe" >"$work/unins.json" || fail "unins000.exe does not read"
python3 - "$work/unins.json" <<'PY' || fail "unins000.exe of the signed installer is not right"
import json, sys
r = json.load(open(sys.argv[1]))
assert r["signature"] is None and r["archive"] is None, r
assert r["recorded"]["root"].endswith("Orvell\\ZanticGC"), r["recorded"]
assert any(f.endswith("ZanticGC.exe") for f in r["recorded"]["files"]), r["recorded"]
PY
uninstall_quietly

[ $failures -eq 0 ] && echo "release packing: all checks passed"
exit $((failures > 0))
