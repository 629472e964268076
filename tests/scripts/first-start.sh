#!/usr/bin/env bash
# The README's `make run`, as a new user meets it: a home with no documents,
# settings or log folder, no display, no XDG_RUNTIME_DIR. The monitor must
# start, replay the demo night into its debug log, and end through its normal
# shut-down on Ctrl-C (SIGINT), its log lines shown on the terminal.
# Usage: first-start.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'kill -KILL -- "-$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/home"

fail() { echo "FAIL: $*"; echo "--- output:"; cat "$work/out"; exit 1; }

# A process group of its own, as a terminal gives it: Ctrl-C goes to the group.
env -i PATH="$PATH" HOME="$work/home" DEMO_DIR="$work/demo" \
  setsid "$top/scripts/run-monitor.sh" "$build" >"$work/out" 2>&1 &
pid=$!

logs="$work/home/Documents/SkyreneII"
daylog() { find "$logs" -maxdepth 1 -name '????-??-??.txt' 2>/dev/null | head -n 1; }

# Wait (generously: the machine may be busy) for two replayed data records.
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || fail "the monitor ended before Ctrl-C"
  log=$(daylog)
  if [ -n "$log" ] && [ "$(grep -c ' M  ~D ' "$log")" -ge 2 ]; then break; fi
  sleep 0.1
done
log=$(daylog)
[ -n "$log" ] || fail "no debug log in $logs"
grep -q 'SkyreneII Start Up' "$log" || fail "no start-up line in $log"
grep -q ' B main start up simulation' "$log" || fail "the monitor did not start replaying"
[ "$(grep -c ' M  ~D ' "$log")" -ge 2 ] || fail "no replayed data records in $log"

kill -INT -- "-$pid"
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the monitor is still running 20 s after Ctrl-C"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the monitor ended with status $status after Ctrl-C"
[ "$(grep -c 'SkyreneII Shut Down' "$log")" -eq 1 ] || fail "not one shut-down line in $log"
grep -q ' M  ~D ' "$work/out" || fail "the replayed records were not shown on the terminal"
grep -q 'SkyreneII Shut Down' "$work/out" || fail "the shut-down line was not shown on the terminal"
echo "first start: replayed $(grep -c ' M  ~D ' "$log") records, ended by Ctrl-C with its shut-down line"
