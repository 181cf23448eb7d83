#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `kestova-levels --history FILE --lookback N --format csv` on a generated market against
# the bare loop that sets the floor (bench/history_floor.cpp, on one thread and split on two:
# its scaling is what the machine gives two threads; and on one thread with a hand-rolled reader
# of plain decimals, the limit), all pinned to two cores, and the same job in pandas, and
# with --peers in DuckDB and Polars too (installed from the npm registry into a scratch folder).
# Runs are interleaved round by round; the medians and their ratios are printed. Every peer's
# output is checked against kestova's: the same low, high and direction for every symbol, the
# levels within 1e-12 of the price's scale. The peers take the 60-bar window as it is; where
# it cuts a move, kestova follows the move back: such symbols must agree on the move's last
# end and reach back to an earlier, lower low (higher high), and are counted apart.
# Usage: bench/history.sh [--peers] [SYMBOLS] [BARS] [ROUNDS] [iso|mon]
#        (default 5000 250 5 iso); KESTOVA_LEVELS names another kestova-levels to time, and
#        KESTOVA_BEFORE one more to time beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
peers=0
if [ "${1:-}" = --peers ]; then peers=1; shift; fi
symbols=${1:-5000}
bars=${2:-250}
rounds=${3:-5}
dates=${4:-iso}
lookback=60
levels=${KESTOVA_LEVELS:-build/release/bin/kestova-levels}
[ -x "$levels" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target kestova-levels; }
python=/usr/bin/python3
"$python" -c 'import pandas' 2>/dev/null || { echo "bench: needs Debian's python3-pandas" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O3 -std=c++20 -o "$work/floor" bench/history_floor.cpp
"$python" bench/market.py "$symbols" "$bars" "$dates" >"$work/market.csv"
if [ $peers = 1 ]; then
    . bench/peers/install.sh "$work/peers"
fi

# name, then the command; each writes CSV to the file named by $out.
programs=(floor floor-2 floor-hand kestova-1 kestova-2 pandas)
# Each run on the same two cores (KESTOVA_BENCH_CPUS, else the first two), where taskset is.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${KESTOVA_BENCH_CPUS:-0,1}"); fi
run() {
    local out=$work/$1.csv
    case $1 in
        floor) "$work/floor" "$work/market.csv" $lookback >"$out" ;;
        floor-2) "$work/floor" "$work/market.csv" $lookback 2 >"$out" ;;
        floor-hand) "$work/floor" "$work/market.csv" $lookback 1 hand >"$out" ;;
        kestova-1) "$levels" --history "$work/market.csv" --lookback $lookback --format csv --jobs 1 >"$out" ;;
        kestova-2) "$levels" --history "$work/market.csv" --lookback $lookback --format csv --jobs 2 >"$out" ;;
        before-1) "$KESTOVA_BEFORE" --history "$work/market.csv" --lookback $lookback --format csv --jobs 1 >"$out" ;;
        before-2) "$KESTOVA_BEFORE" --history "$work/market.csv" --lookback $lookback --format csv --jobs 2 >"$out" ;;
        pandas) "$python" bench/history_peer.py "$work/market.csv" "$out" $lookback ;;
        duckdb-* | polars-*) node "$PEERS/peer.mjs" history "${1%-?}" "$work/market.csv" "$out" "${1#*-}" $lookback ;;
    esac
}
[ -n "${KESTOVA_BEFORE:-}" ] && programs+=(before-1 before-2)
[ $peers = 1 ] && programs+=(duckdb-1 duckdb-2 polars-1 polars-2)
for round in $(seq "$rounds"); do
    for p in "${programs[@]}"; do
        # The shell's clock for the time (time(1) gives hundredths), time(1) for the peak memory.
        start=$EPOCHREALTIME
        "${pin[@]}" /usr/bin/time -f "%M" -o "$work/$p.memory" bash -c "$(declare -f run); work=$work levels=$levels lookback=$lookback python=$python PEERS=${PEERS:-} KESTOVA_BEFORE=${KESTOVA_BEFORE:-} run $p"
        end=$EPOCHREALTIME
        echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(cat "$work/$p.memory")" \
            >"$work/$p.time.$round"
    done
done
"$python" bench/compare.py history "$work" "$rounds" "$symbols" "$bars" "${programs[@]}"
