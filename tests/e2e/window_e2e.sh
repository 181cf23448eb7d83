#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real kestova window on a private X display, in a desktop session bus, as a user
# would: first with the keyboard, then with the mouse on a window never activated by hand, then
# under a window manager when openbox is installed.
set -uo pipefail
exe=$1
title="Kestova$2"  # the window's title: the name and the version
levels=$3          # kestova-levels, which keeps its data.ini beside it as the window does
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xvfb.sh"

for tool in Xvfb xdotool xwininfo xprop import compare dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"  # the files opened are remembered here, not for the user
# A session's runtime folder, the user's alone, as a desktop session gives one: the single
# window's socket goes there, and nowhere else.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
apps=()
cleanup() {
    [ ${#apps[@]} -gt 0 ] && kill "${apps[@]}" 2>/dev/null
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb || { echo "SKIP: Xvfb could not start a display"; exit 77; }
fail() { echo "FAIL: $*"; cat "$work"/*/log 2>/dev/null; exit 1; }

# Starts a fresh copy of the program in its own folder (so its data.ini is its alone); sets
# dir, win and app.
start_program() {
    dir="$work/$1"
    mkdir -p "$dir"
    cp "$exe" "$dir/kestova"
    cp "$levels" "$dir/kestova-levels"  # one folder, as the build tree's bin, one data.ini
    dbus-run-session -- "$dir/kestova" >"$dir/log" 2>&1 &
    apps+=($!)
    win=$(wait_for_window "$title") || fail "no window named $title"
    app=$(xdotool getwindowpid "$win") || fail "the window has no process id"
    apps+=("$app")
}
stop_program() {
    kill "$app" 2>/dev/null
    for i in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
}
chart() { import -window "$win" -crop 650x450+64+50 +repage "$1"; }
# Waits (at most five seconds) until the program's data.ini holds a line matching PATTERN.
saved() {
    local i
    for i in $(seq 50); do
        grep -q "$1" "$dir/data.ini" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
# Waits (at most five seconds) until the panel's area looks again as in the image FILE.
panel_closed() {
    local i
    for i in $(seq 50); do
        import -window "$win" -crop 361x137+176+182 +repage "$1.now.png"
        [ "$(compare -metric AE "$1" "$1.now.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] && return 0
        sleep 0.1
    done
    return 1
}

# 1. The keyboard: a calculation, then the settings panel opened with Space and saved.
start_program keyboard
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
chart "$dir/chart.png"
calculate_with_keys "$app" 10 15 2 || fail "the calculation menu did not open"   # 反弹阻力
changed=$(wait_for_change "$win" 650x450+64+50 "$dir/chart.png" 1000) ||
    fail "the chart did not change after a mode pick ($changed pixels)"
cp "$dir/chart.png.new.png" "$work/rebound-10-15.png"

# Back from 计算 to 设置 (forward would pass the low field and empty it) and open the panel
# with Space: the focus goes to its list editor.
import -window "$win" -crop 361x137+176+182 +repage "$dir/panel.png"
xdotool key --delay 40 shift+Tab shift+Tab shift+Tab   # 帮助, 关于, 设置
xdotool key space
wait_for_change "$win" 361x137+176+182 "$dir/panel.png" 5000 >/dev/null ||
    fail "the settings panel did not open"
xdotool key --delay 40 End shift+Home
xdotool type --delay 30 "0.382,0.5,0.618"
xdotool key Return
saved '^num=0.382,0.5,0.618$' || fail "data.ini does not hold the saved list"

# A click on 关于 opens the About window.
click 576 26
about=$(wait_for_window 关于) || fail "no About window"
# Esc closes it.
xdotool windowfocus --sync "$about" 2>/dev/null || xdotool windowfocus "$about"
xdotool key Escape
for i in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^关于$' 2>/dev/null)" ] && break
    sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name '^关于$' 2>/dev/null)" ] || fail "Esc did not close About"
# The command line beside the window reads the list the window saved.
"$dir/kestova-levels" --low 10 --high 15 --mode rebound --format csv >"$dir/levels.csv" ||
    fail "kestova-levels failed beside the window"
[ "$(cut -d, -f1 "$dir/levels.csv" | tr '\n' ' ')" = "ratio 0.382 0.5 0.618 " ] ||
    fail "kestova-levels did not read the list the window saved: $(cat "$dir/levels.csv")"
# A click gives the chart the focus; Shift+F10 opens its menu, Esc closes it.
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
click 400 300
before=$(visible_windows "$app")
xdotool key shift+F10
wait_for_more_windows "$app" "$before" || fail "Shift+F10 did not open the chart's menu"
xdotool key Escape
stop_program

# 2. The mouse, on a window nobody activated: clicking into a field empties it even though the
# click also activates the window; the result is the keyboard's.
start_program mouse
click 65 26
xdotool type --delay 40 10
xdotool key Tab
click 161 26
xdotool type --delay 40 15
xdotool key Tab
before=$(visible_windows "$app")
click 436 26
wait_for_more_windows "$app" "$before" || fail "a click on 计算 did not open the menu"
menu=$(xdotool search --onlyvisible --pid "$app" | grep -vx "$win" | tail -1)
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 5 / 8)) click 1   # the third of four items
chart "$dir/chart.png"
for i in $(seq 25); do
    cmp -s <(compare -metric AE "$dir/chart.png" "$work/rebound-10-15.png" null: 2>&1) <(echo 0) && break
    sleep 0.2
    chart "$dir/chart.png"
done
differ=$(compare -metric AE "$dir/chart.png" "$work/rebound-10-15.png" null: 2>&1)
[ "$differ" = 0 ] || fail "the mouse gave another chart than the keyboard ($differ pixels differ)"

# A click on 设置 then Enter runs OK, which does nothing to an unchanged list: no About window.
# Esc then closes the panel: once it has gone, the Enter before it has been handled too.
import -window "$win" -crop 361x137+176+182 +repage "$dir/panel.png"
click 377 26
wait_for_change "$win" 361x137+176+182 "$dir/panel.png" 5000 >/dev/null ||
    fail "a click on 设置 did not open the settings panel"
xdotool key Return Escape
panel_closed "$dir/panel.png" || fail "Esc did not close the settings panel"
[ -z "$(xdotool search --onlyvisible --name '^关于$' 2>/dev/null)" ] || fail "Enter after 设置 opened the About window"
[ ! -e "$dir/data.ini" ] || fail "Enter after 设置 saved an unchanged list"
stop_program

# A click on 设置 of a window nobody activated gives the list the keyboard too.
start_program settings-click
import -window "$win" -crop 361x137+176+182 +repage "$dir/panel.png"
click 377 26
wait_for_change "$win" 361x137+176+182 "$dir/panel.png" 5000 >/dev/null ||
    fail "a click on 设置 did not open the settings panel"
xdotool key --delay 40 End
xdotool type --delay 30 ",3"
xdotool key Return
saved '^num=0.191,.*,2,3$' || fail "typing after a click on 设置 did not reach the list"
[ -z "$(xdotool search --onlyvisible --name '^关于$' 2>/dev/null)" ] || fail "typing after 设置 opened the About window"
stop_program

# A file named on the command line opens as a drop does; a second start hands its file to the
# window already running, which opens it, and ends: one window.
data="$here/../cli/data"
dir="$work/argument"
mkdir -p "$dir"
cp "$exe" "$dir/kestova"
cp "$levels" "$dir/kestova-levels"
dbus-run-session -- "$dir/kestova" "$data/510300_fund.csv" >"$dir/log" 2>&1 &
apps+=($!)
win=$(wait_for_window "$title") || fail "kestova FILE showed no window"
app=$(xdotool getwindowpid "$win") || fail "the window has no process id"
apps+=("$app")
wait_for_window "走势 — 510300_fund\.csv.*" >/dev/null || fail "kestova FILE opened no price view of FILE"
timeout 10 "$dir/kestova" "$data/600519.csv" >>"$dir/log" 2>&1 ||
    fail "a second start did not hand its file to the running window"
wait_for_window "走势 — 600519\.csv.*" >/dev/null ||
    fail "the running window did not open the file a second start handed over"
[ "$(xdotool search --name "^$title\$" | wc -l)" -eq 1 ] || fail "a second start opened a second window"
grep -q "/600519\.csv$" "$XDG_STATE_HOME/kestova/recent-files" 2>/dev/null ||
    fail "the file opened was not remembered"
stop_program

# A scale that would put the window past the screen (1024 x 768 at twice the size) is lowered
# until the window fits.
QT_SCALE_FACTOR=2 start_program scaled
eval "$(xdotool getwindowgeometry --shell "$win")"
[ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] ||
    fail "at scale 2 the window stands at ${X},${Y} ${WIDTH}x${HEIGHT}, past the 1024x768 screen"
[ "$WIDTH" -gt 714 ] || fail "at scale 2 the window was not enlarged at all (${WIDTH} px wide)"
stop_program

# 3. Under a window manager the window is centred by its frame.
if command -v openbox >/dev/null; then
    # A display of its own, so that nothing left from the phases above meets the manager.
    stop_xvfb
    start_xvfb || fail "Xvfb could not start a display for the window manager"
    openbox >/dev/null 2>&1 &
    wm=$!
    for i in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    start_program framed
    for i in $(seq 50); do
        extents=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$')
        [ -n "$extents" ] && break
        sleep 0.1
    done
    [ -n "$extents" ] || fail "openbox gave the window no frame"
    IFS=', ' read -r left right top bottom <<<"$extents"
    wantX=$(((1024 - 714 - left - right) / 2)) wantY=$(((768 - 500 - top - bottom) / 2))
    # The program centres again once the frame arrives: at most five seconds.
    for i in $(seq 50); do
        # xwininfo, not xdotool: the latter counts the frame twice in a reparented window.
        X=$(xwininfo -id "$win" | sed -n 's/ *Absolute upper-left X: *//p')
        Y=$(xwininfo -id "$win" | sed -n 's/ *Absolute upper-left Y: *//p')
        frameX=$((X - left)) frameY=$((Y - top))
        [ $((frameX - wantX)) -le 1 ] && [ $((wantX - frameX)) -le 1 ] &&
            [ $((frameY - wantY)) -le 1 ] && [ $((wantY - frameY)) -le 1 ] && break
        sleep 0.1
    done
    [ $((frameX - wantX)) -le 1 ] && [ $((wantX - frameX)) -le 1 ] &&
        [ $((frameY - wantY)) -le 1 ] && [ $((wantY - frameY)) -le 1 ] ||
        fail "the frame is at $frameX,$frameY, not centred at $wantX,$wantY"
    stop_program
    framed="; the framed window is centred"
fi

echo "PASS: keyboard and mouse give the same chart ($changed pixels changed); the list was saved and kestova-levels beside the window reads it; Esc closes About; Shift+F10 opens the chart's menu; Enter after 设置 runs OK; a file by argument and by a second start opens in one window; scale 2 fits the screen${framed:-}"
