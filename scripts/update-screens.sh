#!/usr/bin/env bash
# Draws the screens and dialogs anew into tests/screens/reference/ (the screen tests' pictures) after an
# intended change of the look. Only pictures that the screen tests would no longer take as equal are
# rewritten; look at each one it lists (git status, git difftool) before committing.
#   scripts/update-screens.sh            all screens
#   scripts/update-screens.sh tab-home   only the named ones (a file's name without its size)
# VARNEK_BUILD_DIR chooses the build folder (default build/), VARNEK_JOBS the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEK_BUILD_DIR:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --parallel "${VARNEK_JOBS:-$(nproc)}" --target varnek_screens_tool fakeprog >/dev/null
# The program's own messages go to standard output too; only the written files' lines are kept.
QT_QPA_PLATFORM=offscreen "$build/tests/varnek_screens" --changed-only "$root/tests/screens/reference" "$@" \
  | grep '\.png$' || true
echo "changed pictures listed above (none when empty); look at each before committing"
