#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite offscreen, including the native
# network library's Windows build under Wine.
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
