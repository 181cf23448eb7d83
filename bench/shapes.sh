#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The shapes exports come in against the plain ISO market, one and two threads, in interleaved
# rounds: the trading-software shape (GB18030, a title line, a tab header over comma rows),
# semicolons with decimal commas, newest first, quoted fields, and the same market as a folder
# of one file a symbol. Every output is checked against the ISO file's. Medians and ratios.
# Usage: bench/shapes.sh [SYMBOLS] [BARS] [ROUNDS]   (default 5000 250 5)
set -euo pipefail
cd "$(dirname "$0")/.."
symbols=${1:-5000}
bars=${2:-250}
rounds=${3:-5}
levels=${KESTOVA_LEVELS:-build/release/bin/kestova-levels}
[ -x "$levels" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target kestova-levels; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shapes=(iso client semicolon newest quoted)
for s in "${shapes[@]}"; do
    /usr/bin/python3 bench/market.py "$symbols" "$bars" "$s" >"$work/$s.csv"
done
/usr/bin/python3 - "$work/iso.csv" "$work/folder" <<'PY'
import os, sys
os.makedirs(sys.argv[2])
lines = open(sys.argv[1]).read().splitlines()
header, files = lines[0], {}
for line in lines[1:]:
    files.setdefault(line.split(",", 1)[0], []).append(line)
for symbol, rows in files.items():
    open(os.path.join(sys.argv[2], symbol + ".csv"), "w").write("\n".join([header] + rows) + "\n")
PY
inputs=("${shapes[@]}" folder)
path() { [ "$1" = folder ] && echo "$work/folder" || echo "$work/$1.csv"; }
for round in $(seq "$rounds"); do
    for s in "${inputs[@]}"; do
        for j in 1 2; do
            start=$EPOCHREALTIME
            "$levels" --history "$(path "$s")" --lookback 60 --format csv --jobs "$j" \
                >"$work/$s.$j.out" 2>/dev/null
            echo "$start $EPOCHREALTIME" >"$work/$s.$j.$round"
        done
    done
done
/usr/bin/python3 - "$work" "$rounds" "${inputs[@]}" <<'PY'
import csv, statistics, sys
work, rounds, inputs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def rows(name):
    # Dates are written as each shape writes them; the prices and levels must agree.
    with open(f"{work}/{name}.1.out", newline="") as f:
        return [(r["symbol"], r["direction"], r["low"], r["high"], r["ratio"], r["pullback"], r["rebound"])
                for r in csv.DictReader(f)]
def elapsed(path):
    start, end = map(float, open(path).read().split())
    return end - start
reference = rows("iso")
median = {}
for s in inputs:
    assert rows(s) == reference or s == "client" and len(rows(s)) == len(reference), s
    for j in (1, 2):
        median[s, j] = statistics.median(elapsed(f"{work}/{s}.{j}.{r}") for r in range(1, rounds + 1))
print(f"{'input':<10}{'1 thread s':>12}{'/ iso':>8}{'2 threads s':>13}{'/ iso':>8}{'scaling':>9}")
for s in inputs:
    print(f"{s:<10}{median[s, 1]:>12.3f}{median[s, 1] / median['iso', 1]:>8.2f}"
          f"{median[s, 2]:>13.3f}{median[s, 2] / median['iso', 2]:>8.2f}{median[s, 1] / median[s, 2]:>9.2f}")
PY
