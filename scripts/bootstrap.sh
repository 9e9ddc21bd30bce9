#!/usr/bin/env bash
# Prepares a machine for building and testing: Debian packages, the sources of
# the dependencies that are not packaged for mingw (minizip, jsoncpp), and the
# private Wine prefix of the build folder. Safe to run again: every step checks
# first whether it is already done.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  wine wine32:i386 wine64 xvfb xauth xdotool imagemagick fonts-wqy-microhei
  googletest cmake make g++ dpkg-dev python3 zip unzip
  # native (Linux) builds of the pure code: sanitizers, fuzzing, the host packer
  clang libclang-rt-14-dev libminizip-dev libjsoncpp-dev
  # the reference hash functions of the signature check's native probe
  libssl-dev
  # release engineering and the side-by-side benchmark
  nsis osslsigncode openssl hyperfine
  # the documents' chart (scripts/docs-images.sh)
  gnuplot-nox
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Only now, with 32-bit Wine installed, can env.sh tell whether it runs here,
# and so which prefix to make.
source "$here/env.sh"
cache=$CORVANE_DEPS_CACHE

# Source packages: a deb-src entry that mirrors the machine's own Debian entry.
fetch_sources() {
  local srclist=/etc/apt/sources.list.d/corvane-src.sources
  if [ ! -f "$srclist" ]; then
    local uri suites signed
    local main=/etc/apt/sources.list.d/debian.sources
    if [ -f "$main" ]; then
      uri=$(awk '/^URIs:/{print $2; exit}' "$main")
      suites=$(awk '/^Suites:/{print $2; exit}' "$main")
      signed=$(awk '/^Signed-By:/{print $2; exit}' "$main")
    else
      uri=$(awk '$1=="deb"{for(i=2;i<=NF;i++) if($i ~ /^https?:/){print $i; exit}}' /etc/apt/sources.list)
      suites=$(awk '$1=="deb"{for(i=2;i<=NF;i++) if($i ~ /^https?:/){print $(i+1); exit}}' /etc/apt/sources.list)
      signed=/usr/share/keyrings/debian-archive-keyring.gpg
    fi
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
      "$uri" "$suites" "$signed" | as_root tee "$srclist" >/dev/null
    as_root apt-get update -q
  fi
  mkdir -p "$cache/dl"
  (cd "$cache/dl" && apt-get source --download-only -q zlib libjsoncpp)
}

unpack() { # name glob -> $cache/<name>
  local name=$1 pattern=$2 tarball
  [ -d "$cache/$name" ] && return 0
  tarball=$(ls "$cache"/dl/$pattern 2>/dev/null | head -n1 || true)
  [ -n "$tarball" ] || return 1
  rm -rf "$cache/$name.tmp" && mkdir -p "$cache/$name.tmp"
  tar -xf "$tarball" -C "$cache/$name.tmp" --strip-components=1
  mv "$cache/$name.tmp" "$cache/$name"
}

if [ ! -d "$cache/zlib" ] || [ ! -d "$cache/jsoncpp" ]; then
  unpack zlib 'zlib_*.orig.tar.*' && unpack jsoncpp 'libjsoncpp_*.orig.tar.*' || {
    fetch_sources
    unpack zlib 'zlib_*.orig.tar.*'
    unpack jsoncpp 'libjsoncpp_*.orig.tar.*'
  }
fi
echo "bootstrap: dependency sources in $cache"

# The Wine prefix lives in the build folder; its first start is slow, so it
# is made once and reused. The 32-bit/64-bit choice is made in env.sh.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  echo "bootstrap: creating $WINEARCH Wine prefix $WINEPREFIX"
  "$CORVANE_WINE" wineboot -i >/dev/null 2>&1 || true
  "$CORVANE_WINESERVER" -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "bootstrap: Wine prefix could not be made" >&2; exit 1; }
fi
# No window manager runs on the test display, yet Wine hands it the popups
# it deems managed and, when one is destroyed, waits 2 s for a manager to
# withdraw it: the frame and its four shadows took 10 s to close. Wine places
# the windows itself.
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg"; then
  "$CORVANE_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
fi
echo "bootstrap: done (programs run as $CORVANE_RUN_ARCH under Wine)"
