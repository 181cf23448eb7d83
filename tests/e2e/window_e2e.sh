#!/usr/bin/env bash
# Drives the real kestova window on a private X display, in a desktop session bus, as a user
# would with the keyboard and the mouse.
set -uo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xvfb.sh"

for tool in Xvfb xdotool import compare dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
cleanup() { [ -n "${app:-}" ] && kill "$app" 2>/dev/null; [ -n "${session:-}" ] && kill "$session" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
start_xvfb || { echo "SKIP: Xvfb could not start a display"; exit 77; }

# A copy of the program in a scratch folder, so its data.ini is ours alone.
cp "$exe" "$work/kestova"
dbus-run-session -- "$work/kestova" >"$work/log" 2>&1 &
session=$!
fail() { echo "FAIL: $*"; cat "$work/log"; exit 1; }

win=$(wait_for_window Kestova1.5) || fail "no window named Kestova1.5"
app=$(xdotool getwindowpid "$win") || fail "the window has no process id"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
import -window "$win" -crop 650x450+64+50 +repage "$work/chart.png"

calculate_with_keys "$app" 10 15 2 || fail "the calculation menu did not open"   # 反弹阻力
changed=$(wait_for_change "$win" 650x450+64+50 "$work/chart.png" 1000) ||
    fail "the chart did not change after a mode pick ($changed pixels)"

# Back from 计算 to 设置 (forward would pass the low field and empty it) and open the panel
# with Space: the focus goes to its list editor.
import -window "$win" -crop 361x137+176+182 +repage "$work/panel.png"
xdotool key --delay 40 shift+Tab shift+Tab shift+Tab   # 帮助, 关于, 设置
xdotool key space
wait_for_change "$win" 361x137+176+182 "$work/panel.png" 5000 >/dev/null || fail "the settings panel did not open"
xdotool key --delay 40 End shift+Home
xdotool type --delay 30 "0.382,0.5,0.618"
xdotool key Return
for i in $(seq 50); do
    grep -q '^num=0.382,0.5,0.618$' "$work/data.ini" 2>/dev/null && break
    sleep 0.1
done
grep -q '^num=0.382,0.5,0.618$' "$work/data.ini" 2>/dev/null || fail "data.ini does not hold the saved list"

# A click on 关于 opens the About window.
xdotool mousemove --window "$win" 576 26 click 1
wait_for_window 关于 >/dev/null || fail "no About window"

echo "PASS: mode pick changed $changed chart pixels; the list was saved; the About window opened"
