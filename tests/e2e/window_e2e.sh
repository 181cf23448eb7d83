#!/usr/bin/env bash
# Drives the real kestova window on a private X display, as a user would with the keyboard.
set -uo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xvfb.sh"

for tool in Xvfb xdotool import compare; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
cleanup() { [ -n "${app:-}" ] && kill "$app" 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
start_xvfb || { echo "SKIP: Xvfb could not start a display"; exit 77; }

# A copy of the program in a scratch folder, so its data.ini is ours alone.
cp "$exe" "$work/kestova"
"$work/kestova" >"$work/log" 2>&1 &
app=$!
fail() { echo "FAIL: $*"; cat "$work/log"; exit 1; }

win=$(wait_for_window Kestova1.5) || fail "no window named Kestova1.5"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
chart() { import -window "$win" -crop 650x450+64+50 +repage "$work/$1.png"; }
chart before

calculate_with_keys 10 15 2   # 反弹阻力
for i in $(seq 25); do   # a slow machine may repaint late
    chart after
    changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 | cut -d' ' -f1)
    [ "${changed%.*}" -gt 1000 ] && break
    sleep 0.2
done
[ "${changed%.*}" -gt 1000 ] || fail "the chart did not change after a mode pick ($changed pixels)"

# Back from 计算 to 设置 (forward would pass the low field and empty it), open the panel. The
# greyed 设置 hands the focus on to 关于; two Tabs on is the panel's editor.
xdotool key --delay 40 shift+Tab shift+Tab shift+Tab   # 帮助, 关于, 设置
xdotool key space
sleep 0.3
xdotool key --delay 40 Tab Tab
xdotool key --delay 40 End shift+Home
xdotool type --delay 30 "0.382,0.5,0.618"
xdotool key Return
for i in $(seq 30); do
    grep -q '^num=0.382,0.5,0.618$' "$work/data.ini" 2>/dev/null && break
    sleep 0.1
done
grep -q '^num=0.382,0.5,0.618$' "$work/data.ini" 2>/dev/null || fail "data.ini does not hold the saved list"

# A click on 关于 opens the About window.
xdotool mousemove --window "$win" 576 26 click 1
wait_for_window 关于 >/dev/null || fail "no About window"

echo "PASS: mode pick changed $changed chart pixels; the list was saved; the About window opened"
