#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kestova (Release) and starts the window. Installs what is missing on Debian 12.
set -euo pipefail
cd "$(dirname "$0")"
# The window needs a desktop: said before anything is installed or built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "kestova: no display to open the window on (DISPLAY is not set); run it from a desktop session" >&2
    exit 1
fi
. scripts/deps.sh
ensure_packages "${KESTOVA_BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/bin/kestova "$@"
