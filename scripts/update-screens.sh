#!/usr/bin/env bash
# Draws every screen and dialog anew into tests/screens/reference/ (the screen tests' pictures), after an
# intended change of the look. Look at each changed picture (git status, git difftool) before committing.
#   scripts/update-screens.sh            all screens
#   scripts/update-screens.sh tab-home   only the named ones (names: the files' names without the size)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEK_BUILD_DIR:-$root/build}
reference=$root/tests/screens/reference
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --parallel "${VARNEK_JOBS:-$(nproc)}" --target varnek_screens_tool fakeprog >/dev/null
# Drawn into a folder of their own first, so that a failed run leaves the references as they were.
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
QT_QPA_PLATFORM=offscreen "$build/tests/varnek_screens" "$fresh" "$@" >/dev/null
mkdir -p "$reference"
cp "$fresh"/*.png "$reference"/
cd "$root"
git status --short -- tests/screens/reference
echo "references in $reference; look at every changed picture before committing"
