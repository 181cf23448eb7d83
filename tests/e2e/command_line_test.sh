#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kestova answers --help and --version without a display, and refuses an unknown option with
# status 2 instead of opening a window; without a Chinese font it says which to install.
set -u
kestova=$1
version=$2
failed=0
check() {
    local name=$1 want_status=$2 want_text=$3
    shift 3
    local out status
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kestova" "$@" 2>&1)
    status=$?
    if [ "$status" != "$want_status" ] || [[ "$out" != *"$want_text"* ]]; then
        echo "FAIL $name: status $status, output: $out" >&2
        failed=1
    fi
}
check help 0 "Usage: kestova [FILE]" --help
# The help fits a terminal of 80 columns.
if "$kestova" --help | awk 'length($0) > 80 { bad = 1 } END { exit !bad }'; then
    echo "FAIL: the help has lines over 80 columns" >&2
    failed=1
fi
check version 0 "kestova $version" --version
check "an unknown option" 2 "kestova: unknown option '--verbose'" --verbose
check "help after a file" 0 "Usage: kestova" some.csv --help
# Without a Chinese face the window would draw boxes: it says so, and what to install.
fonts=$(mktemp -d)
trap 'rm -rf "$fonts"' EXIT
printf '<?xml version="1.0"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>%s/cache</cachedir></fontconfig>\n' "$fonts" >"$fonts/fonts.conf"
# The window stays open: its standard error is read until the word comes (10 s at most).
(cd "$fonts" && FONTCONFIG_FILE="$fonts/fonts.conf" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$fonts" \
     XDG_STATE_HOME="$fonts" XDG_CONFIG_HOME="$fonts" exec "$kestova" 2>"$fonts/said" >/dev/null) &
window=$!
for _ in $(seq 100); do
    grep -q "fonts-noto-cjk" "$fonts/said" 2>/dev/null && grep -q "没有找到中文字体" "$fonts/said" && break
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
done
kill "$window" 2>/dev/null
wait "$window" 2>/dev/null
said=$(cat "$fonts/said")
if [[ $said != *"No Chinese font is installed"*"fonts-noto-cjk"* || $said != *"没有找到中文字体"* ]]; then
    echo "FAIL: no word of the missing Chinese font: $said" >&2
    failed=1
fi
exit $failed
