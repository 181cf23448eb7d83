#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build tree, checks what it holds, unpacks it into a scratch
# root and runs the programs and the validators from there. Nothing is installed.
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli man; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/out/kestova_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no kestova_<version>_<arch>.deb in $(ls "$work/out")"
# One commit builds one package: a second run, a second later, gives the same bytes.
sleep 1
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/again" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack could not make the package a second time"; }
cmp -s "$deb" "$work/again/$(basename "$deb")" || fail "two packages of one commit differ"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
# What every installation holds, under /usr, and the changelog Debian asks for.
for f in $(sed 's|^|/usr/|' "$(dirname "$0")/installed_files.txt") /usr/share/doc/kestova/changelog.gz \
    /usr/share/zsh/vendor-completions/_kestova-levels; do
    grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libqt6widgets6 libuchardet0 fonts-noto-cjk; do
    [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = misc ] || fail "section is not misc"
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
        { grep -v "root privileges" "$work/lintian.log"; fail "lintian reports errors or warnings"; }
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/kestova-levels" --version | grep -q "^kestova-levels " || fail "kestova-levels does not run"
"$root/usr/bin/kestova-levels" --low 10 --high 15 --mode rebound --format csv --ratios 0.5 |
    grep -qx "0.5,12.5" || fail "kestova-levels computes wrongly from the package"
# The installed copy keeps the list in the user's configuration folder, never beside itself,
# even for root, who may write to the install folder.
where=$(HOME="$work/home" XDG_CONFIG_HOME= "$root/usr/bin/kestova-levels" --where)
[ "$where" = "$work/home/.config/kestova/data.ini" ] ||
    fail "as root the installed copy keeps its list in $where"
desktop-file-validate "$root/usr/share/applications/org.example.Kestova.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.Kestova.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log"; fail "metainfo"; }
MANWIDTH=80 man -l "$root/usr/share/man/man1/kestova-levels.1.gz" 2>/dev/null >"$work/man.txt" ||
    fail "the manual page does not render"
grep -qE "kestova-levels +- +golden-section" "$work/man.txt" || fail "the manual page has no NAME"
# Every option of --help is in the manual page.
for option in $("$root/usr/bin/kestova-levels" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "$option" "$work/man.txt" || fail "the manual page does not mention $option"
done
complete() { :; }   # the completion file registers itself; here only its function is called
. "$root/usr/share/bash-completion/completions/kestova-levels"
completes() {  # the words as bash splits them (at '=' too), the last being completed
    COMP_WORDS=("${@:1:$#-1}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _kestova_levels
    [ "${COMPREPLY[*]}" = "${!#}" ] || fail "bash completion of '${COMP_WORDS[*]}' gave '${COMPREPLY[*]}'"
}
completes kestova-levels --mode re rebound
completes kestova-levels --mode = re rebound
completes kestova-levels --format = "=table =csv =tsv =json =jsonl"
completes kestova-levels --encoding = G "GB18030 GBK"
completes kestova-levels --hist --history
echo "PASS: $(basename "$deb"): files, Depends, programs, validators, manual page, completion"
