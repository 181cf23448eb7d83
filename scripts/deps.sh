# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a step needs, and only those that are missing.
# Sourced by run.sh and test.sh: ensure_packages PACKAGE...

KESTOVA_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libpcre2-dev zlib1g-dev libminizip-dev
                        libuchardet-dev nlohmann-json3-dev libdbus-1-dev
                        libgtest-dev libgmock-dev fonts-noto-cjk fonts-dejavu-core
                        qt6-translations-l10n)
KESTOVA_TEST_PACKAGES=(libbenchmark-dev libx11-dev libxdamage-dev ccache clang-format
                       xvfb x11-utils xdotool imagemagick desktop-file-utils appstream file
                       dbus-daemon openbox dpkg-dev lintian man-db libxml2-utils librsvg2-bin)
KESTOVA_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "kestova: missing packages ${missing[*]} and no sudo to install them" >&2; return 1; }
        sudo=(sudo)
    fi
    echo "kestova: installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
