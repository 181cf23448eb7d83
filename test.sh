#!/usr/bin/env bash
# Builds Kestova and runs every test headless through CTest. Installs what is missing on Debian 12.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages "${KESTOVA_BUILD_PACKAGES[@]}" "${KESTOVA_TEST_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release
