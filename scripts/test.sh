#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite offscreen, including the native
# network library's Windows build under Wine and a short run of every fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEK_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" all
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)")
if [ -x "$root/native/golib/test-windows.sh" ]; then
  "$root/native/golib/test-windows.sh" "$build/golib-windows"
fi
# About 20 s for each fuzz target, all at once; scripts/fuzz.sh runs them longer by hand.
"$root/scripts/fuzz.sh" -t "${VARNEK_FUZZ_SECONDS:-20}"
