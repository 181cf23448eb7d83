#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png: the window after a calculation (low 10, high 15, 反弹阻力),
# on a private X display. Needs a release build (./run.sh or ./test.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xvfb.sh
exe=build/release/bin/kestova
[ -x "$exe" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill "${app:-}" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb || { echo "no X display could be started (is xvfb installed?)" >&2; exit 1; }
cp "$exe" "$work/kestova"
dbus-run-session -- "$work/kestova" >/dev/null 2>&1 &
app=$!
win=$(wait_for_window "Kestova$(sed -n 's/^project(kestova VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)")
xdotool windowfocus --sync "$win" 2>/dev/null || true

pid=$(xdotool getwindowpid "$win")
calculate_with_keys "$pid" 10 15 2
import -window "$win" docs/screenshot.png
echo "docs/screenshot.png"
