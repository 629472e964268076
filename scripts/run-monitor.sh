#!/usr/bin/env bash
# Starts the monitor with demo/ as its working directory. Without a display it
# runs on Qt's offscreen platform; Ctrl-C ends it through its normal shut-down.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
program="$top/$build/bin/SkyreneII"
mkdir -p "$top/demo"
cd "$top/demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the monitor on Qt's offscreen platform."
  docs=$(xdg-user-dir DOCUMENTS 2>/dev/null || echo "$HOME/Documents")
  echo "Logs: $docs/SkyreneII/ (a debug log per day and longtermlog.txt)."
  echo "Data file: the path chosen in the setup dialog (none by default)."
  echo "Press Ctrl-C to end it."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$program"
