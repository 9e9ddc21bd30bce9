#!/usr/bin/env bash
# The installer's and the uninstaller's windows driven with real X input
# (scripts/installer_gui.py check): "/update", quick and custom pages, the
# agree box, the offered folder, an invalid and a typed folder, an
# installation to the finish page that starts the product, broken packages
# and a retry, and the uninstaller's emulator boxes, reasons and comment
# reaching a statistics collector on 127.0.0.1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../scripts/env.sh"
work=$1
rm -rf "$work"
mkdir -p "$work"
python3 "$here/../../../scripts/installer_gui.py" check "$work"
