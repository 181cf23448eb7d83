#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The history benchmark with an earlier commit beside today's: REV is built (the release
# preset) in a worktree of its own, then timed in the same interleaved rounds as the rest.
# Usage: bench/ab.sh REV [--peers] [SYMBOLS] [BARS] [ROUNDS]   (e.g. bench/ab.sh a992c3d)
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:?usage: bench/ab.sh REV [--peers] [SYMBOLS] [BARS] [ROUNDS]}
shift
tree=$(mktemp -d)
trap 'git worktree remove --force "$tree" >/dev/null 2>&1 || true; rm -rf "$tree"' EXIT
git worktree add --detach "$tree" "$rev" >/dev/null
(cd "$tree" && cmake --preset release >/dev/null && cmake --build --preset release --target kestova-levels >/dev/null)
KESTOVA_BEFORE=$tree/build/release/bin/kestova-levels bench/history.sh "$@"
