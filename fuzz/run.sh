#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzers (the clang tree with ASan and UBSan) and runs each for SECONDS (default
# 60), starting from the seeds in fuzz/corpus and keeping what they find in
# build/asan/fuzz/corpus/<name>.
# Usage: fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset asan >/dev/null
cmake --build --preset asan
status=0
for name in numbers ratio_list price ini_text batch history packed split state_files request listing; do
    work=build/asan/fuzz/corpus/$name
    mkdir -p "$work"
    echo "== fuzz_$name for ${seconds}s"
    if ! build/asan/fuzz/fuzz_$name -max_total_time="$seconds" -max_len=4096 \
            -artifact_prefix="build/asan/fuzz/crash-$name-" -print_final_stats=1 \
            "$work" "fuzz/corpus/$name" 2> "build/asan/fuzz/$name.log"; then
        status=1
        tail -30 "build/asan/fuzz/$name.log"
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^Done' "build/asan/fuzz/$name.log" || true
done
exit $status
