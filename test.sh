#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kestova and runs every test headless through CTest: the format check, then in one
# clang tree under AddressSanitizer and UndefinedBehaviorSanitizer the whole suite and the
# fuzzers for a few seconds each, then the whole suite in the Release build (engine, widgets,
# command line, install, the Debian package, end-to-end under Xvfb). Warnings are errors in
# every tree built here.
# Installs what is missing on Debian 12.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages "${KESTOVA_BUILD_PACKAGES[@]}" "${KESTOVA_TEST_PACKAGES[@]}" "${KESTOVA_FUZZ_PACKAGES[@]}"

scripts/format.sh

for preset in check asan; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

ctest --preset asan
ctest --preset check
