#!/usr/bin/env bash
# Runs every test on Qt's offscreen platform, on a private D-Bus session bus.
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=offscreen
cd "$build"
exec dbus-run-session -- ctest --output-on-failure --timeout 300 -j "$(nproc)"
