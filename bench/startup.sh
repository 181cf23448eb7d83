#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up to first paint and peak memory of kestova against the floor (a minimal Qt Widgets
# window), taken in turn A B A B ... on a private Xvfb display, each from a scratch folder.
# Usage: bench/startup.sh [RUNS]   (default 30, after 3 warm-up pairs)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
build=build/check
[ -x "$build/bench/first_paint_probe" ] || { cmake --preset check >/dev/null && cmake --build --preset check; }
. scripts/xvfb.sh
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb || { echo "bench: no X display could be started" >&2; exit 1; }

mkdir -p "$work/a" "$work/b"
cp "$build/bin/kestova" "$work/a/"
cp "$build/bench/floor" "$work/b/"
probe() { (cd "$work/$1" && "$OLDPWD/$build/bench/first_paint_probe" "./$2"); }

for i in 1 2 3; do probe a kestova >/dev/null; probe b floor >/dev/null; done
: > "$work/results"
for i in $(seq "$runs"); do
    echo "$(probe a kestova) $(probe b floor)" >> "$work/results"
done

/usr/bin/python3 - "$work/results" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
ka, km, kc, fa, fm, fc = zip(*rows)
ratios = [k / f for k, f in zip(ka, fa)]
def line(name, t, m, c):
    print(f"{name:8} first paint ms: median {statistics.median(t):7.2f}  min {min(t):7.2f}  max {max(t):7.2f}"
          f"   peak RSS kB: median {statistics.median(m):8.0f}   CPU ms: median {statistics.median(c):6.1f}")
print(f"runs: {len(rows)} pairs")
line("kestova", ka, km, kc)
line("floor", fa, fm, fc)
print(f"median of pairwise ratios kestova/floor, first paint: {statistics.median(ratios):.3f}")
print(f"peak memory ratio kestova/floor (medians):            {statistics.median(km) / statistics.median(fm):.3f}")
PY
