#!/usr/bin/env bash
# Checks the 32-bit deliverables in build/bin: PE32 images for the Windows GUI
# subsystem (the packer, the engine demo and the benchmark's file floor for
# the console), and an installer stub whose payload-offset slot is still 0
# and whose size is within 800,000 bytes.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bin=$CORVANE_BUILD_DIR/bin
fail() { echo "check-deliverables: $*" >&2; exit 1; }

for exe in "$bin"/*.exe; do
  [ -e "$exe" ] || continue
  head=$(i686-w64-mingw32-objdump -p "$exe")
  grep -q 'Magic.*010b' <<<"$head" || fail "$exe is not a 32-bit image"
  case "$(basename "$exe")" in
    corvane-pack.exe | engine-demo.exe | file-floor.exe) grep -q 'Subsystem.*00000003' <<<"$head" || fail "$exe is not a console program" ;;
    *) grep -q 'Subsystem.*00000002' <<<"$head" || fail "$exe is not a GUI program" ;;
  esac
done

stub=$bin/Corvane.exe
[ -f "$stub" ] || fail "Corvane.exe was not built"
lfanew=$(od -An -tu4 -j60 -N4 "$stub" | tr -d ' ')
slot=$(od -An -tu4 -j$((lfanew - 4)) -N4 "$stub" | tr -d ' ')
[ "$slot" = 0 ] || fail "payload-offset slot of Corvane.exe holds $slot, not 0"
grep -aq 'requireAdministrator' "$stub" || fail "Corvane.exe has no requireAdministrator manifest"
# The stub is downloaded with every installer: it stays within 800,000
# bytes (it took up to 860,000 while our code carried unwinding tables for
# exceptions that nothing catches).
size=$(stat -c %s "$stub")
[ "$size" -le 800000 ] || fail "Corvane.exe is $size bytes, more than the 800,000 it may take"
echo "check-deliverables: 32-bit programs in $bin are fine"
