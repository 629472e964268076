#!/usr/bin/env bash
# Starts the monitor with demo/ as its working directory. Without a display it
# runs on Qt's offscreen platform; Ctrl-C ends it through its normal shut-down.
# DEMO_DIR names another working directory (the first-start check uses one of
# its own, so that it never touches the demo folder of the checkout).
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in
  /*) bin="$build/bin" ;;
  *) bin="$top/$build/bin" ;;
esac
demo=${DEMO_DIR:-$top/demo}
mkdir -p "$demo"
cd "$demo"
# The demo replays a recorded night instead of talking to a head.
if [ ! -f simdata.txt ]; then
  "$bin/demo_log" simdata.txt
fi
echo "Replaying the recorded night in $demo/simdata.txt (about two hours)."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the monitor on Qt's offscreen platform."
  # The documents folder as the desktop names it, else ~/Documents.
  docs=$(xdg-user-dir DOCUMENTS 2>/dev/null || true)
  if [ -z "$docs" ] || [ "$docs" = "$HOME" ]; then docs="$HOME/Documents"; fi
  echo "Logs: $docs/SkyreneII/ (a debug log per day and longtermlog.txt)."
  conf="${XDG_CONFIG_HOME:-$HOME/.config}/TarnwickSystems/SkyreneII.conf"
  # Before the first start there is no settings file, and so no data file.
  datafile=
  if [ -r "$conf" ]; then
    datafile=$(sed -n 's/^frmSkyrene\.datafile="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$conf" | head -n 1)
  fi
  echo "Data file: ${datafile:-none (frmSkyrene.datafile in $conf names it)}."
  echo "Press Ctrl-C to end it. The day's debug log follows."
  export QT_QPA_PLATFORM=offscreen
  # With no window to look at, show the monitor at work: its debug log of
  # today. Ctrl-C reaches the monitor (the foreground job) and ends it through
  # its shut-down; the background tail ignores it and is ended here after.
  tail -n 0 -s 0.2 -F "$docs/SkyreneII/$(date +%F).txt" 2>/dev/null &
  follower=$!
  status=0
  "$bin/SkyreneII" || status=$?
  sleep 0.6 # the shut-down line reaches the screen
  kill "$follower" 2>/dev/null || true
  echo # the log's last line has its line end still to come
  exit "$status"
fi
exec "$bin/SkyreneII"
