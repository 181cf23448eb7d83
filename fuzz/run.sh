#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers (clang, ASan + UBSan) and runs each for SECONDS (default 60), starting
# from the seeds in fuzz/corpus and keeping what they find in build/fuzz/corpus/<name>.
# Usage: fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
status=0
for name in numbers ratio_list price profile batch; do
    work=build/fuzz/corpus/$name
    mkdir -p "$work"
    echo "== fuzz_$name for ${seconds}s"
    if ! build/fuzz/fuzz/fuzz_$name -max_total_time="$seconds" -max_len=4096 \
            -artifact_prefix="build/fuzz/crash-$name-" -print_final_stats=1 \
            "$work" "fuzz/corpus/$name" 2> "build/fuzz/$name.log"; then
        status=1
        tail -30 "build/fuzz/$name.log"
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^Done' "build/fuzz/$name.log" || true
done
exit $status
