#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `kestova-levels --batch FILE --mode all` on generated rows against the same job in
# pandas, and with --peers in DuckDB and Polars too (installed from the npm registry into a
# scratch folder), in interleaved rounds; prints the medians and their ratios after checking
# that every program gave kestova's numbers.
# Usage: bench/batch.sh [--peers] [ROWS] [ROUNDS]   (default 300,000 rows, 5 rounds);
#        KESTOVA_LEVELS names another kestova-levels, KESTOVA_BEFORE one more to time beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
peers=0
if [ "${1:-}" = --peers ]; then peers=1; shift; fi
rows=${1:-300000}
rounds=${2:-5}
levels=${KESTOVA_LEVELS:-build/release/bin/kestova-levels}
[ -x "$levels" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target kestova-levels; }
python=/usr/bin/python3
"$python" -c 'import pandas' 2>/dev/null || { echo "bench: needs Debian's python3-pandas" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$rows" 'BEGIN { srand(7); print "symbol,low,high,offset";
    for (i = 0; i < n; i++) { low = 5 + rand() * 95; high = low * (1 + rand());
        printf "S%06d,%.2f,%.2f,%s\n", i, low, high, (i % 10 == 0 ? "0.5" : "") } }' >"$work/rows.csv"
if [ $peers = 1 ]; then
    . bench/peers/install.sh "$work/peers"
fi
programs=(kestova-1 kestova-2 pandas)
[ -n "${KESTOVA_BEFORE:-}" ] && programs+=(before-1 before-2)
[ $peers = 1 ] && programs+=(duckdb-1 duckdb-2 polars-1 polars-2)
run() {
    local out=$work/$1.csv
    case $1 in
        kestova-*) "$levels" --batch "$work/rows.csv" --mode all --jobs "${1#*-}" >"$out" ;;
        before-*) "$KESTOVA_BEFORE" --batch "$work/rows.csv" --mode all --jobs "${1#*-}" >"$out" ;;
        pandas) "$python" bench/batch_peer.py "$work/rows.csv" "$out" ;;
        duckdb-* | polars-*) node "$PEERS/peer.mjs" batch "${1%-?}" "$work/rows.csv" "$out" "${1#*-}" ;;
    esac
}
for round in $(seq "$rounds"); do
    for p in "${programs[@]}"; do
        # The shell's clock for the time (time(1) gives hundredths), time(1) for the peak memory.
        start=$EPOCHREALTIME
        /usr/bin/time -f "%M" -o "$work/$p.memory" bash -c "$(declare -f run); work=$work levels=$levels python=$python PEERS=${PEERS:-} KESTOVA_BEFORE=${KESTOVA_BEFORE:-} run $p"
        end=$EPOCHREALTIME
        echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(cat "$work/$p.memory")" \
            >"$work/$p.time.$round"
    done
done
"$python" bench/compare.py batch "$work" "$rounds" "$rows" 0 "${programs[@]}"
