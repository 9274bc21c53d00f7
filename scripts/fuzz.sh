#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang and runs each for a while, all at once; fails when any
# of them finds a crash, a leak, a sanitizer report or a broken property.
#
# Usage: scripts/fuzz.sh [-t SECONDS] [-n RUNS] [-j JOBS] [TARGET...]
#   -t SECONDS  how long each target runs at most (default 600; the test command uses 20)
#   -n RUNS     stop a target after this many executions (default: only the time limits it)
#   -j JOBS     worker processes per target (libFuzzer's fork mode; default 1)
#   TARGET      the targets to run (default: all, as listed in tests/fuzz/CMakeLists.txt)
# What the runs learn is kept in BUILD/fuzz/corpus/TARGET and grows from run to run; a finding is saved
# in BUILD/fuzz/findings/TARGET/ and the run's output in BUILD/fuzz/logs/TARGET.log. To replay a finding:
#   BUILD/fuzz/fuzz_TARGET BUILD/fuzz/findings/TARGET/crash-...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VARNEK_BUILD_DIR:-$root/build}/fuzz
seconds=600
limits=()
while getopts "t:n:j:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    n) limits+=(-runs="$OPTARG") ;;
    j) limits+=(-fork="$OPTARG") ;;
    *) echo "usage: $0 [-t SECONDS] [-n RUNS] [-j JOBS] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "${VARNEK_BUILD_JOBS:-$(nproc)}"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz-targets.txt"
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/logs"
pids=()
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz_$target" ]; then
    echo "fuzz.sh: no target $target" >&2
    exit 2
  fi
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  (cd "$build" && exec "./fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="findings/$target/" ${limits[@]+"${limits[@]}"} \
    "corpus/$target" "$root/tests/fuzz/$target/corpus") > "$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log" | tail -n 1)
  if [ -z "$runs" ]; then
    # Fork mode prints no final statistics; its last progress line counts the executions of all workers.
    runs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$build/logs/$target.log" | tail -n 1)
  fi
  if [ $status -eq 0 ]; then
    printf 'fuzz %-14s %12s executions, no finding\n' "$target" "${runs:-?}"
  else
    failed=1
    printf 'fuzz %-14s FINDING after %s executions (exit %s); see %s\n' "$target" "${runs:-?}" "$status" \
      "$build/logs/$target.log"
    grep -m 5 -E 'ERROR|SUMMARY|property broken|Test unit written' "$build/logs/$target.log" || true
  fi
done
exit $failed
