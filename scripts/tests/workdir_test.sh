#!/usr/bin/env bash
# A user's working directory outlives the build tree: the program is started from a copy of the stage
# folder, a note is stored, the copy is removed and a "rebuilt" one refreshes the working directory;
# the second start finds the note, the key file and the user's own files as they were, and the
# shipped files renewed.
#   workdir_test.sh <refresh-workdir.sh> <stage folder>
set -euo pipefail
refresh=$1
stage=$2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
workdir=$tmp/data/varnek
db=$workdir/database/database.db
# The program's one-instance socket and its log stay in the test's folder.
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR=$tmp/run XDG_STATE_HOME=$tmp/state

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts the program offscreen in the working directory and stops it once its database check is done.
start_program() {
  local program=$1 log=$2
  (cd "$workdir" && QT_QPA_PLATFORM=offscreen exec "$program" >"$log" 2>&1) &
  local pid=$!
  for _ in $(seq 200); do
    if grep -qE '缺少表格创建完成|表都全部存在' "$log"; then
      break
    fi
    kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$log")"
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  grep -qE '缺少表格创建完成|表都全部存在' "$log" || fail "no database check within 20 s: $(cat "$log")"
}

# First build and run.
cp -a "$stage" "$tmp/build1"
"$refresh" "$tmp/build1" "$workdir"
for d in app log database golib readme; do
  [ "$d" = database ] || [ -d "$workdir/$d" ] || fail "$d/ was not made"
done
cmp -s "$tmp/build1/golib/golib.a" "$workdir/golib/golib.a" || fail "golib.a was not shipped"
start_program "$tmp/build1/varnek" "$tmp/run1.log"
[ -f "$db" ] || fail "the database was not made in the working directory"
[ "$(stat -c %a "$workdir")" = 700 ] || fail "the working directory is $(stat -c %a "$workdir"), not 700"
[ "$(stat -c %a "$db")" = 600 ] || fail "the database file is $(stat -c %a "$db"), not 600"
[ ! -e "$tmp/build1/database" ] || fail "the program wrote into the build tree"

# The user's data: a note, the key file and a client program of their own.
sqlite3 "$db" "INSERT INTO todolist(id, title, data) VALUES(7, '第一次的笔记', '[{\"insert\":\"hello\\n\"}]');"
head -c 64 /dev/urandom >"$workdir/golib/golib.key"
chmod 600 "$workdir/golib/golib.key"
cp "$workdir/golib/golib.key" "$tmp/key.before"
echo "user's own client" >"$workdir/app/putty.exe"

# Clean rebuild: the old tree is gone, the new one ships a changed readme.
rm -rf "$tmp/build1"
cp -a "$stage" "$tmp/build2"
echo "# renewed readme" >"$tmp/build2/readme/readme.md"
"$refresh" "$tmp/build2" "$workdir"
start_program "$tmp/build2/varnek" "$tmp/run2.log"

grep -q '表都全部存在' "$tmp/run2.log" || fail "the second start did not find the first start's tables: $(cat "$tmp/run2.log")"
[ "$(sqlite3 "$db" "SELECT title FROM todolist WHERE id = 7;")" = "第一次的笔记" ] || fail "the note is lost"
cmp -s "$tmp/key.before" "$workdir/golib/golib.key" || fail "the key file changed"
[ "$(stat -c %a "$workdir/golib/golib.key")" = 600 ] || fail "the key file's rights changed"
[ "$(cat "$workdir/app/putty.exe")" = "user's own client" ] || fail "a file in app/ changed"
[ "$(cat "$workdir/readme/readme.md")" = "# renewed readme" ] || fail "the readme was not refreshed"
if ls -A "$workdir/golib" "$workdir/readme" | grep -q '^\.refresh'; then
  fail "a temporary file was left behind"
fi

# Refreshing with a stage folder that lacks the library fails and changes nothing.
rm "$tmp/build2/golib/golib.a"
if "$refresh" "$tmp/build2" "$workdir" 2>/dev/null; then
  fail "a stage folder without the library was accepted"
fi
[ -f "$workdir/golib/golib.a" ] || fail "the shipped library was removed"
echo "ok"
