#!/usr/bin/env bash
# The package's starter (/usr/bin/varnek): it refreshes the shipped files into the user's working
# directory and starts the program there; a relative XDG_DATA_HOME is ignored with a message, and one
# that cannot be written to stops it with a clear one.
#   launcher_test.sh <starter template> <refresh-workdir.sh> <stage folder>
set -euo pipefail
template=$1
refresh=$2
stage=$3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The installed folder: the stage's files, the refresh script, and in place of the program a stand-in
# that tells where it was started and with what.
lib=$tmp/lib
cp -a "$stage" "$lib"
cp "$refresh" "$lib/refresh-workdir.sh"
cat >"$lib/varnek" <<'STANDIN'
#!/bin/sh
echo "started in $(pwd) with: $*"
STANDIN
chmod +x "$lib/varnek"
sed "s|@VARNEK_LIB_DIR@|$lib|" "$template" >"$tmp/starter"
chmod +x "$tmp/starter"
export HOME=$tmp/home
mkdir -p "$HOME"

# The default place, arguments passed on.
out=$(env -u XDG_DATA_HOME "$tmp/starter" -platform offscreen 2>&1)
[ "$out" = "started in $HOME/.local/share/varnek with: -platform offscreen" ] || fail "default start: $out"
cmp -s "$lib/golib/golib.a" "$HOME/.local/share/varnek/golib/golib.a" || fail "golib.a was not shipped"
[ -f "$HOME/.local/share/varnek/readme/readme.md" ] || fail "the readme was not shipped"

# An absolute XDG_DATA_HOME is used.
out=$(XDG_DATA_HOME=$tmp/data "$tmp/starter" 2>&1)
[ "$out" = "started in $tmp/data/varnek with: " ] || fail "XDG_DATA_HOME start: $out"

# A relative one is ignored, and the message says so.
out=$(cd "$tmp" && XDG_DATA_HOME=relative/data "$tmp/starter" 2>&1)
grep -q "XDG_DATA_HOME (relative/data) is not an absolute path and is ignored" <<<"$out" || fail "no message for a relative path: $out"
grep -q "started in $HOME/.local/share/varnek" <<<"$out" || fail "relative path not ignored: $out"
[ ! -e "$tmp/relative" ] || fail "a folder was made under the relative path"

# One that cannot be written to stops the start with a message naming the folder.
touch "$tmp/not-a-folder"
if out=$(XDG_DATA_HOME=$tmp/not-a-folder "$tmp/starter" 2>&1); then
  fail "started with an unwritable data folder: $out"
fi
grep -q "cannot write to $tmp/not-a-folder/varnek, where Varnek keeps its data" <<<"$out" || fail "unclear message: $out"
! grep -q "started in" <<<"$out" || fail "the program was started: $out"

# --version needs no working directory.
out=$(XDG_DATA_HOME=$tmp/not-a-folder "$tmp/starter" --version 2>&1)
[ "$out" = "started in $(pwd) with: --version" ] || fail "--version: $out"
echo "ok"
