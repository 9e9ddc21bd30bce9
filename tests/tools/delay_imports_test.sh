#!/usr/bin/env bash
# The delay-import check against both kinds of delay-load library:
# - the probe linked against our libraries passes it;
# - the same probe linked against dlltool's delay libraries, as the programs
#   were before, fails it on x86 naming each function whose slot holds 0
#   (GNU ld for x86 drops the thunks that callers through "__imp_" do not
#   name), and passes on x86-64, where ld keeps them.
#   delay_imports_test.sh <toolchain prefix> <compiler> <probe source> <our probe.exe> <work folder>
set -euo pipefail
prefix=$1 compiler=$2 source=$3 ours=$4 work=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
case "$prefix" in
  i686-*) arch=i386 ;;
  *) arch=x86_64 ;;
esac
check() { python3 "$root/tools/delay_imports.py" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

check "$ours" || fail "the probe linked against our delay-load libraries does not pass the check"

rm -rf "$work" && mkdir -p "$work"
for name in comctl32 msimg32 gdiplus; do
  {
    echo "LIBRARY $name.dll"
    echo "EXPORTS"
    "$prefix-nm" "/usr/$prefix/lib/lib$name.a" | sed -n 's/^[0-9a-fA-F]* *I __imp_//p' |
      if [ "$arch" = i386 ]; then sed 's/^_//'; else cat; fi
  } >"$work/$name.def"
  "$prefix-dlltool" --kill-at --input-def "$work/$name.def" --dllname "$name.dll" --output-delaylib "$work/lib$name.a"
done
"$compiler" -Os -ffunction-sections -fdata-sections -DUNICODE -D_WIN32_WINNT=0x0600 -D_WIN32_IE=0x0700 \
  "$source" -o "$work/probe-dlltool.exe" -static -s -Wl,--gc-sections -L"$work" -lcomctl32 -lmsimg32 -lgdiplus -lgdi32 -luser32

if check "$work/probe-dlltool.exe" 2>"$work/check.err"; then
  [ "$arch" = x86_64 ] || fail "the check passed the x86 probe linked against dlltool's libraries"
else
  cat "$work/check.err"
  [ "$arch" = i386 ] || fail "the check refused the x86-64 probe linked against dlltool's libraries"
  for function in InitCommonControlsEx AlphaBlend; do
    grep -q "$function: its delay-load slot holds 0" "$work/check.err" || fail "the check did not name $function"
  done
  # Functions called through their thunks keep them, and pass.
  ! grep -q "GdipCreatePen1" "$work/check.err" || fail "the check named a function whose thunk was kept"
fi
echo "delay-import check: ours pass; dlltool's $([ "$arch" = i386 ] && echo "fail as expected" || echo pass) ($arch)"
