#!/usr/bin/env bash
# Brings the files the program ships from a build's stage folder into the user's working directory:
#   refresh-workdir.sh <stage folder> <working directory>
# Only these files are written. The user's data there (database/, golib/golib.key, anything else) is
# never touched, so a clean rebuild loses nothing.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <stage folder> <working directory>" >&2
  exit 2
fi
stage=$1
workdir=$2

# Shipped files, relative to both folders. Optional ones are copied when the build made them.
required=(golib/golib.a readme/readme.md)
optional=(Everything64.dll varnek-searchd)

for f in "${required[@]}"; do
  if [ ! -f "$stage/$f" ]; then
    echo "refresh-workdir: $stage/$f is missing: build the stage target first" >&2
    exit 1
  fi
done

# The working directory holds the user's data (hosts, user names, notes, the key file): only its owner
# may enter it.
mkdir -p "$workdir"
chmod 700 "$workdir"
mkdir -p "$workdir/app" "$workdir/log" "$workdir/golib" "$workdir/readme"

ship() {
  local from=$1 to=$2
  if cmp -s "$from" "$to"; then
    return
  fi
  mkdir -p "$(dirname "$to")"
  # Copied beside the target and renamed over it, so a program still running keeps the file it had
  # open and nobody sees half a file.
  local temp
  temp=$(mktemp "$(dirname "$to")/.refresh.XXXXXX")
  cp -p "$from" "$temp"
  mv -f "$temp" "$to"
}

for f in "${required[@]}"; do
  ship "$stage/$f" "$workdir/$f"
done
for f in "${optional[@]}"; do
  if [ -f "$stage/$f" ]; then
    ship "$stage/$f" "$workdir/$f"
  fi
done
