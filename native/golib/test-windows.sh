#!/usr/bin/env bash
# Builds the native network library and its tests for Windows with MinGW-w64 and runs the tests under Wine.
# Usage: native/golib/test-windows.sh BUILD_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
mkdir -p "$1"
build=$(cd "$1" && pwd)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake"
cmake --build "$build" --target golib test_golib

wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
fi
if [ -z "$wine" ]; then
  echo "test-windows.sh: wine is not installed" >&2
  exit 1
fi

# A prefix of our own inside the build folder; the first start creates it, which takes a while.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the Wine prefix $WINEPREFIX"
  timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || true
fi

cd "$build"
status=0
timeout 300 "$wine" ./test_golib.exe || status=$?
# Let this prefix's wineserver end before returning, so the build folder is not held.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$wineserver" -w >/dev/null 2>&1 || true
exit $status
