# SPDX-License-Identifier: GPL-3.0-or-later
# A private X display for tests and screenshots. Sourced: start_xvfb sets DISPLAY and XVFB_PID;
# stop_xvfb ends it. Returns non-zero when no display could be started.

start_xvfb() {
    command -v Xvfb >/dev/null || return 1
    local n
    for n in $(seq 100 199); do
        [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        local i
        for i in $(seq 50); do
            if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 || [ -e "/tmp/.X11-unix/X${n}" ]; then
                export DISPLAY=":$n"
                sleep 0.2
                return 0
            fi
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$XVFB_PID" 2>/dev/null || true
    done
    return 1
}

stop_xvfb() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

# Waits until a window with this exact name exists; prints its id.
wait_for_window() {
    local name=$1 i id
    for i in $(seq 100); do
        id=$(xdotool search --name "^${name}\$" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits until the program with this process id shows more than COUNT windows (a menu popping
# up is one more); at most five seconds.
wait_for_more_windows() {
    local pid=$1 count=$2 i
    for i in $(seq 50); do
        [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -gt "$count" ] && return 0
        sleep 0.1
    done
    return 1
}

# How many windows the program with this process id shows.
visible_windows() {
    xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l
}

# In a freshly started window of process PID, with the focus still on 计算: types LOW and HIGH
# and picks mode number MODE (0-3) from the calculation menu, all with the keyboard. Tab goes to
# the low field, Enter on to the high field, seven more Tabs round to 计算, whose Enter opens
# the menu; the arrows are sent once the menu is up.
calculate_with_keys() {
    local pid=$1 low=$2 high=$3 mode=$4 downs=() i before
    for i in $(seq 0 "$mode"); do downs+=(Down); done
    xdotool key --delay 40 Tab
    xdotool type --delay 40 "$low"
    xdotool key --delay 40 Return
    xdotool type --delay 40 "$high"
    before=$(visible_windows "$pid")
    xdotool key --delay 40 Tab Tab Tab Tab Tab Tab Tab Return
    wait_for_more_windows "$pid" "$before" || return 1
    sleep 0.1   # shown is not yet grabbed: give the menu the keyboard
    xdotool key --delay 60 "${downs[@]}" Return
}

# Waits until the screenshot of WINDOW's area GEOMETRY (WxH+X+Y) differs from the image FILE
# in more than PIXELS pixels; at most five seconds. Leaves the last screenshot in FILE.new.png.
wait_for_change() {
    local win=$1 geometry=$2 file=$3 pixels=$4 i changed=0
    for i in $(seq 25); do
        import -window "$win" -crop "$geometry" +repage "$file.new.png"
        changed=$(compare -metric AE "$file" "$file.new.png" null: 2>&1 | cut -d' ' -f1)
        [ "${changed%.*}" -gt "$pixels" ] && { echo "$changed"; return 0; }
        sleep 0.2
    done
    echo "$changed"
    return 1
}
