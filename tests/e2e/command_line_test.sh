#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kestova answers --help and --version without a display, and refuses an unknown option with
# status 2 instead of opening a window.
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
check version 0 "kestova $version" --version
check "an unknown option" 2 "kestova: unknown option '--verbose'" --verbose
check "help after a file" 0 "Usage: kestova" some.csv --help
exit $failed
