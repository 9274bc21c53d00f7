#!/usr/bin/env bash
# Makes the Debian package: builds the program (Release, in build/package), packs it with CPack into
# build/package/varnek_<version>_amd64.deb and checks it with lintian (no error), the AppStream
# metadata with appstreamcli and the desktop entry with desktop-file-validate.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEK_BUILD_DIR:-$root/build}/package

"$root/scripts/install-deps.sh" package
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEK_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr ${VARNEK_UPDATE_HOST+"-DVARNEK_UPDATE_HOST=$VARNEK_UPDATE_HOST"} >/dev/null
cmake --build "$build" | { grep -v '^ninja: no work to do' || true; }
rm -f "$build"/varnek_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/varnek_*.deb)

app_id=$(sed -n 's/^VARNEK_APP_ID:STRING=//p' "$build/CMakeCache.txt")
appstreamcli validate --no-net --pedantic "$build/packaging/$app_id.metainfo.xml"
desktop-file-validate "$build/packaging/$app_id.desktop" | { grep -v 'contains more than one main category' || true; }
# Errors fail the package; warnings are shown (the ones kept are named in the README).
lintian --fail-on error --suppress-tags-from-file "$root/packaging/lintian-kept" "$deb" || {
  echo "package.sh: lintian found errors in $deb" >&2
  exit 1
}
echo "Package: $deb"
