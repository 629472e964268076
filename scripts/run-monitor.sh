#!/usr/bin/env bash
# Starts the monitor with demo/ as its working directory. Without a display it
# runs on Qt's offscreen platform; Ctrl-C ends it through its normal shut-down.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
program="$top/$build/bin/SkyreneII"
mkdir -p "$top/demo"
cd "$top/demo"
# The demo replays a recorded night instead of talking to a head.
if [ ! -f simdata.txt ]; then
  "$top/$build/bin/demo_log" simdata.txt
fi
echo "Replaying the recorded night in demo/simdata.txt (about two hours)."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the monitor on Qt's offscreen platform."
  # The documents folder as the desktop names it, else ~/Documents.
  docs=$(xdg-user-dir DOCUMENTS 2>/dev/null || true)
  if [ -z "$docs" ] || [ "$docs" = "$HOME" ]; then docs="$HOME/Documents"; fi
  echo "Logs: $docs/SkyreneII/ (a debug log per day and longtermlog.txt)."
  conf="${XDG_CONFIG_HOME:-$HOME/.config}/TarnwickSystems/SkyreneII.conf"
  datafile=$(sed -n 's/^frmSkyrene\.datafile="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$conf" 2>/dev/null | head -n 1)
  echo "Data file: ${datafile:-none (frmSkyrene.datafile in $conf names it)}."
  echo "Press Ctrl-C to end it."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$program"
