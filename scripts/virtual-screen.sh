#!/usr/bin/env bash
# Runs the program on the virtual screen that xvfb-run made (see run.sh), saves a picture of its first
# screen once it has painted, and waits for the program to end:
#   virtual-screen.sh <program> <picture file>
set -euo pipefail
program=$1
shot=$2

frame() { import -silent -window root -depth 8 rgb:- 2>/dev/null | md5sum; }

blank=$(frame)
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' INT TERM HUP

# The first screen has painted when the picture differs from the empty screen and stays the same
# for two looks in a row.
previous=$blank
painted=
for _ in $(seq 60); do
  sleep 0.5
  if ! kill -0 "$pid" 2>/dev/null; then
    break
  fi
  current=$(frame)
  if [ "$current" != "$blank" ] && [ "$current" = "$previous" ]; then
    painted=1
    break
  fi
  previous=$current
done

if [ -n "$painted" ]; then
  mkdir -p "$(dirname "$shot")"
  import -silent -window root "$shot"
  echo "First screen saved to $shot"
elif kill -0 "$pid" 2>/dev/null; then
  echo "Varnek has shown nothing within 30 seconds; no picture saved."
fi
if kill -0 "$pid" 2>/dev/null; then
  echo "Varnek is running (pid $pid). Stop it with Ctrl+C, or from another terminal: kill $pid"
fi
# A signal ends the first wait early (the trap has passed it on): wait again for the program's end.
status=0
while kill -0 "$pid" 2>/dev/null; do
  status=0
  wait "$pid" || status=$?
done
# A stop asked for by Ctrl+C or kill is the normal end.
if [ "$status" -gt 128 ]; then
  status=0
fi
exit "$status"
