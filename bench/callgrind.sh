#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions per row of kestova-levels --history and of the bare loop (bench/history_floor.cpp)
# on a generated market, counted by callgrind: steady on a shared machine, where times are not.
# Usage: bench/callgrind.sh [SYMBOLS] [BARS] [SHAPE]   (default 500 250 iso)
set -euo pipefail
cd "$(dirname "$0")/.."
symbols=${1:-500}
bars=${2:-250}
shape=${3:-iso}
command -v valgrind >/dev/null || { echo "bench: needs valgrind" >&2; exit 1; }
levels=${KESTOVA_LEVELS:-build/release/bin/kestova-levels}
[ -x "$levels" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target kestova-levels; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O3 -std=c++20 -o "$work/floor" bench/history_floor.cpp
/usr/bin/python3 bench/market.py "$symbols" "$bars" "$shape" >"$work/market.csv"
rows=$((symbols * bars))
count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" >/dev/null 2>"$work/log"
    sed -n 's/.*refs: *//p' "$work/log" | tr -d ,
}
k=$(count "$levels" --history "$work/market.csv" --lookback 60 --format csv --jobs 1)
printf 'kestova-levels (%s):  %12d instructions, %6d per row\n' "$shape" "$k" $((k / rows))
if [ "$shape" = iso ]; then
    f=$(count "$work/floor" "$work/market.csv" 60)
    printf 'floor:                 %12d instructions, %6d per row\n' "$f" $((f / rows))
    /usr/bin/python3 -c "print(f'kestova / floor: {$k / $f:.2f}')"
fi
