#!/usr/bin/env bash
# Installs what running needs, builds the program alone (Release, in build/release) and starts it in the
# user's working directory, $XDG_DATA_HOME/varnek (by default ~/.local/share/varnek). The shipped files
# there are refreshed from the build; the database and the key file are the user's and stay as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEK_BUILD_DIR:-$root/build}/release
# A relative XDG_* path is to be ignored, as the XDG base directory rules say.
xdg() { case "${1:-}" in /*) echo "$1" ;; *) echo "$2" ;; esac; }
workdir=$(xdg "${XDG_DATA_HOME:-}" "$HOME/.local/share")/varnek

"$root/scripts/install-deps.sh" run
# Configured once (later builds re-run CMake by themselves when a CMakeLists.txt changes), or again
# when an update server is named; the build keeps that name for later runs.
if [ ! -f "$build/CMakeCache.txt" ] || [ -n "${VARNEK_UPDATE_HOST+set}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEK_BUILD_TESTS=OFF \
    ${VARNEK_UPDATE_HOST+"-DVARNEK_UPDATE_HOST=$VARNEK_UPDATE_HOST"} >/dev/null
fi
cmake --build "$build" --target stage | { grep -v '^ninja: no work to do' || true; }
"$root/scripts/refresh-workdir.sh" "$build/stage" "$workdir"

cd "$workdir"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/stage/varnek"
fi

shot=$(xdg "${XDG_CACHE_HOME:-}" "$HOME/.cache")/varnek/first-screen.png
echo "No display found: starting Varnek on a virtual screen (Xvfb, 1280x720)."
exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" \
  "$root/scripts/virtual-screen.sh" "$build/stage/varnek" "$shot"
