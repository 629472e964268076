#!/usr/bin/env bash
# Takes a picture of the monitor's main window on a virtual X display, for a
# person to look at. The monitor runs in a throw-away home with settings that
# tick every alert box and "Visual", and replays a short recorded log, so the
# window shows readings and condition words.
#
#   scripts/screenshot.sh [--build DIR] [--size 0|1|2] [--scene clear|cloudy|rain] [--out FILE.png]
#
# Without --out the picture goes to DIR/screenshots/size<N>-<scene>.png.
#
# It installs the virtual display and ImageMagick when they are missing; they
# are needed only here, not for building or testing.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=build
size=1
scene=clear
out=
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --scene) scene=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--size 0|1|2] [--scene clear|cloudy|rain] [--out FILE.png]" >&2; exit 2 ;;
  esac
done
program="$top/$build/bin/SkyreneII"
if [ -z "$out" ]; then
  mkdir -p "$top/$build/screenshots"
  out="$top/$build/screenshots/size$size-$scene.png"
fi
[ -x "$program" ] || { echo "No monitor at $program: build it first (make build)." >&2; exit 1; }

if ! command -v Xvfb >/dev/null || ! command -v import >/dev/null || ! command -v xwininfo >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends xvfb x11-utils imagemagick >/dev/null
fi

# One record of the head for each scene: the condition codes C, W, R and D,
# then the readings, in the head's own columns.
case "$scene" in
  clear)  record='D 0 1 1 1 1 0  -25.3  12.3   5.2 N N  45   0.5  14.1   3  14.5 0   25  12.5     0     0     0  45  12  412  520  512  530  300  180   5.0 180 12345 1  100' ;;
  cloudy) record='D 0 2 2 2 1 0  -18.0  11.9  24.0 w N  60   0.5  14.1   3  14.5 0   25  12.5     0     0     0  45  12  412  520  512  530  300  180   5.0 180 12345 2  100' ;;
  rain)   record='D 0 3 3 3 1 1   -5.2  -1.5  45.5 W R  92   0.5  14.1   3  14.5 0   25  12.5     0     0     0  45  12  412  520  512  530  300  180   5.0 180 12345 3  100' ;;
  *) echo "unknown scene $scene" >&2; exit 2 ;;
esac
identity='T 12345    44     0 -13.5  -2.2  10.0   30.0     5   200   0     8   512   0     0     0  0   0'

tmp=$(mktemp -d)
monitor_pid=
xvfb_pid=
cleanup() {
  [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null && wait "$monitor_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/TarnwickSystems" "$tmp/work"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Every key, since a missing one makes the monitor take the defaults for all.
{
  echo '[SkyreneII]'
  for key in Top Left usbport tempunit windunit ontopf datafiletype catb cats; do echo "frmSkyrene.$key=0"; done
  echo "frmSkyrene.windowsize=$size"
  for key in cafcl cafk cafvk cafd cafwt cafr cafca cafw cafvw catv; do echo "frmSkyrene.$key=1"; done
  echo 'frmSkyrene.datafile='
  echo 'frmSkyrene.firmwfile='
} > "$XDG_CONFIG_HOME/TarnwickSystems/SkyreneII.conf"

# The recorded log: the message in column 28, after a tilde in column 27.
{
  printf '2024-01-15 21:30:00.00 M  ~%s~\r\n' "$identity"
  for _ in $(seq 20); do printf '2024-01-15 21:30:05.25 M  ~%s~\r\n' "$record"; done
} > "$tmp/work/simdata.txt"

display=
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "No free X display number." >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

cd "$tmp/work"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program" >"$tmp/monitor.out" 2>&1 &
monitor_pid=$!
# The first record ends the start-up hold-off, the second brings the words.
sleep 5
title='SkyreneII  V3.007'
window=$(xwininfo -display "$display" -name "$title" | awk '/Window id:/ {print $4}')
[ -n "$window" ] || { echo "The monitor's window did not appear:" >&2; cat "$tmp/monitor.out" >&2; exit 1; }
import -display "$display" -window "$window" "$out"
echo "$out"
