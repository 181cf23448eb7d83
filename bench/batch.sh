#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `kestova-levels --batch` against a pandas program doing the same job on the same rows.
# Usage: bench/batch.sh [ROWS]   (default 1,000,000)
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-1000000}
levels=build/release/src/cli/kestova-levels
[ -x "$levels" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target kestova-levels; }
python=/usr/bin/python3
"$python" -c 'import pandas' 2>/dev/null || { echo "bench: needs Debian's python3-pandas" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$rows" 'BEGIN { srand(7); print "symbol,low,high,offset";
    for (i = 0; i < n; i++) { low = 5 + rand() * 95; high = low * (1 + rand());
        printf "S%06d,%.2f,%.2f,%s\n", i, low, high, (i % 10 == 0 ? "0.5" : "") } }' > "$work/rows.csv"

now() { date +%s.%N; }
t0=$(now); "$levels" --batch "$work/rows.csv" --mode all > "$work/ours.csv"; t1=$(now)
"$python" bench/batch_peer.py "$work/rows.csv" "$work/peer.csv"; t2=$(now)
ours=$(echo "$t1 - $t0" | bc -l)
peer=$(echo "$t2 - $t1" | bc -l)

"$python" - "$work/ours.csv" "$work/peer.csv" "$rows" "$ours" "$peer" <<'PY'
import sys
import numpy as np
import pandas as pd
ours, peer = pd.read_csv(sys.argv[1]), pd.read_csv(sys.argv[2])
rows, t_ours, t_peer = int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
assert list(ours.columns) == list(peer.columns), (ours.columns, peer.columns)
assert len(ours) == len(peer) and (ours["symbol"] == peer["symbol"]).all()
worst = 0.0
for col in ["rise", "fall", "rebound", "pullback"]:
    a, b = ours[col].to_numpy(), peer[col].to_numpy()
    worst = max(worst, float(np.max(np.abs(a - b) / np.maximum(np.abs(b), 1e-300))))
levels = len(ours) * 4
print(f"rows: {rows:,}  levels: {levels:,}")
print(f"kestova-levels: {t_ours:8.3f} s  {levels / t_ours:14,.0f} levels/s")
print(f"pandas peer:    {t_peer:8.3f} s  {levels / t_peer:14,.0f} levels/s")
print(f"speed-up:       {t_peer / t_ours:8.1f} x")
print(f"largest relative difference between the two outputs: {worst:.3g}")
PY
