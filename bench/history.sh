#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `kestova-levels --history` on a market file (SYMBOLS x BARS daily bars) against a pandas
# program doing the same job, checks both give the same numbers, and reports peak memory.
# Usage: bench/history.sh [SYMBOLS] [BARS] [LOOKBACK]   (default 5000 250 60); KESTOVA_LEVELS
# names another kestova-levels to time.
set -euo pipefail
cd "$(dirname "$0")/.."
symbols=${1:-5000}
bars=${2:-250}
lookback=${3:-60}
levels=${KESTOVA_LEVELS:-build/release/src/cli/kestova-levels}
[ -x "$levels" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target kestova-levels; }
python=/usr/bin/python3
"$python" -c 'import pandas' 2>/dev/null || { echo "bench: needs Debian's python3-pandas" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A random walk per symbol, grouped by symbol and in date order, as exports are.
awk -v n="$symbols" -v m="$bars" 'BEGIN { srand(11); print "symbol,date,open,high,low,close,volume";
    for (s = 0; s < n; s++) { p = 5 + rand() * 95;
        for (d = 0; d < m; d++) { o = p; p = p * (1 + (rand() - 0.5) * 0.06); c = p;
            h = (o > c ? o : c) * (1 + rand() * 0.02); l = (o < c ? o : c) * (1 - rand() * 0.02);
            printf "S%05d,%d,%.2f,%.2f,%.2f,%.2f,%d\n", s, 20200000 + d, o, h, l, c, 1000 } } }' > "$work/market.csv"

measure() { /usr/bin/time -f "%e %M" -o "$work/$1.time" "${@:2}"; }
measure ours2 "$levels" --history "$work/market.csv" --lookback "$lookback" --format csv > "$work/ours.csv"
measure peer "$python" bench/history_peer.py "$work/market.csv" "$work/peer.csv" "$lookback"

"$python" - "$work" "$symbols" "$bars" <<'PY'
import sys
import numpy as np
import pandas as pd
work, symbols, bars = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ours = pd.read_csv(f"{work}/ours.csv", dtype={"symbol": str}, keep_default_na=False)
peer = pd.read_csv(f"{work}/peer.csv", dtype={"symbol": str}, keep_default_na=False)
assert list(ours.columns) == list(peer.columns), (list(ours.columns), list(peer.columns))
assert len(ours) == len(peer) == symbols * 16, (len(ours), len(peer))
for col in ["symbol", "direction", "low_date", "high_date", "ratio"]:
    assert (ours[col].astype(str) == peer[col].astype(str)).all(), col
# A level within rounding of the price may be support in one program and resistance in the
# other (extended against double precision): such symbols' roles are not compared.
near = (ours["pullback"] - ours["price"]).abs() <= 1e-9 * ours["price"].abs()
ambiguous = ours["symbol"].isin(ours.loc[near, "symbol"])
differ = (ours["role"].astype(str) != peer["role"].astype(str)) & ~ambiguous
assert not differ.any(), ours[differ].head()
# Differences relative to the price's scale: a distance near 0 has no relative precision.
worst = 0.0
scale = ours["price"].abs().to_numpy(float)
for col in ["low", "high", "price", "pullback", "rebound", "distance"]:
    a, b = ours[col].to_numpy(float), peer[col].to_numpy(float)
    worst = max(worst, float(np.max(np.abs(a - b) / np.maximum(np.abs(b), scale))))
t = {k: open(f"{work}/{k}.time").read().split() for k in ["ours2", "peer"]}
ours_s, ours_kb = float(t["ours2"][0]), int(t["ours2"][1])
peer_s, peer_kb = float(t["peer"][0]), int(t["peer"][1])
print(f"market: {symbols:,} symbols x {bars} bars = {symbols * bars:,} rows")
print(f"kestova-levels --history: {ours_s:7.2f} s   peak {ours_kb / 1024:8.1f} MB")
print(f"pandas peer:              {peer_s:7.2f} s   peak {peer_kb / 1024:8.1f} MB")
print(f"speed-up: {peer_s / max(ours_s, 1e-9):.1f} x")
print(f"largest relative difference between the two outputs: {worst:.3g}")
PY
