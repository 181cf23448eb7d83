#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what a desktop needs from it.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
# The files every installation holds, relative to its prefix.
while read -r f; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f"; fail=1; }
done <"$(dirname "$0")/installed_files.txt"
[ -x "$prefix/bin/kestova-levels" ] && "$prefix/bin/kestova-levels" --version >/dev/null || fail=1
# zsh reads another prefix's completions from site-functions (vendor-completions is Debian's).
[ -e "$prefix/share/zsh/site-functions/_kestova-levels" ] || { echo "no zsh completion"; fail=1; }
[ ! -e "$prefix/share/zsh/vendor-completions" ] || { echo "Debian's zsh folder installed"; fail=1; }
# Installed under a prefix of the user's choice, it keeps its list in the configuration folder.
where=$(XDG_CONFIG_HOME="$prefix/config" "$prefix/bin/kestova-levels" --where)
[ "$where" = "$prefix/config/kestova/data.ini" ] || { echo "the installed copy keeps $where"; fail=1; }
file "$prefix/share/icons/hicolor/64x64/apps/kestova.png" | grep -q '64 x 64' || { echo "icon is not 64 x 64"; fail=1; }
desktop-file-validate "$prefix/share/applications/org.example.Kestova.desktop" || fail=1
# Price files by their own types: claiming text/plain would make the program the default for
# every text file on a desktop with few editors (a .txt export is one "Open with" away).
mime=$(grep '^MimeType=' "$prefix/share/applications/org.example.Kestova.desktop")
[[ $mime == *text/csv* && $mime != *text/plain* ]] || { echo "the entry claims $mime"; fail=1; }
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.Kestova.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$prefix/share/metainfo/org.example.Kestova.metainfo.xml"; fail=1; }
[ $fail -eq 0 ] && echo "install into $prefix: all files present and valid"
exit $fail
