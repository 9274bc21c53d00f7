#!/usr/bin/env bash
# Configures and builds everything into build/ (the program is staged in build/stage/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEK_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${VARNEK_UPDATE_HOST+"-DVARNEK_UPDATE_HOST=$VARNEK_UPDATE_HOST"} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
