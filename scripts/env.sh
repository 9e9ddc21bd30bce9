# Sourced by the other scripts: paths, and the Wine that can run here.
#
# The product is 32-bit, and where 32-bit Wine runs, the tests, the demo and
# the benchmark run the 32-bit deliverables themselves. 32-bit Wine needs a
# kernel that executes 32-bit Linux programs; where the kernel refuses them
# (some virtual machines do), they run the x86-64 build of the same sources
# under 64-bit Wine instead. Both trees are built either way.
# CORVANE_RUN_ARCH=i686|x86_64 overrides the choice.
corvane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CORVANE_BUILD_DIR=${CORVANE_BUILD_DIR:-$corvane_root/build}
export CORVANE_DEPS_CACHE=${CORVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane-deps}

if [ -z "${CORVANE_RUN_ARCH:-}" ]; then
  if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    CORVANE_RUN_ARCH=i686
  else
    CORVANE_RUN_ARCH=x86_64
  fi
fi
export CORVANE_RUN_ARCH

if [ "$CORVANE_RUN_ARCH" = i686 ]; then
  export CORVANE_WINE=/usr/lib/wine/wine CORVANE_WINESERVER=/usr/lib/wine/wineserver32 WINEARCH=win32
  export CORVANE_RUN_BUILD_DIR=$CORVANE_BUILD_DIR
else
  export CORVANE_WINE=/usr/lib/wine/wine64 CORVANE_WINESERVER=/usr/lib/wine/wineserver64 WINEARCH=win64
  export WINELOADER=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
  export CORVANE_RUN_BUILD_DIR=$CORVANE_BUILD_DIR/x86_64
fi
export WINEPREFIX=${WINEPREFIX:-$CORVANE_BUILD_DIR/wineprefix-$CORVANE_RUN_ARCH}
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries on this machine for the shortcuts the tests make: Wine's
# menu builder reads each new Start-menu link in the background, and an
# uninstall that deletes the folder at that moment fails to remove it.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
