#!/usr/bin/env bash
# Installs what is missing, builds, and starts Varnek from its staged working directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${VARNEK_BUILD_DIR:-$root/build}/stage"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Varnek under xvfb-run (a virtual display)."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ./varnek
fi
exec ./varnek
