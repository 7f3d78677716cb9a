#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of its own: a silent
# install of an older version and then of this one over it, the files and
# Apps & features keys where they belong, the installed files the zip's byte
# for byte, Steinberg's validator on the installed bundle, and a silent
# uninstall that leaves the prefix as it was (a user preset included).
# Usage: scripts/test-installer.sh BUILD_DIR (a Windows build after cpack).
# Called by test-windows.sh; needs DISPLAY (Wine starts its desktop there).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip=$build/dorv-$version-windows-x64.zip
setup=$build/dorv-$version-windows-x64-setup.exe
[ -f "$setup" ] || { echo "no installer: $setup"; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installer: $*"; exit 1; }
run() { "$wine" "$@" </dev/null >>"$work/wine.log" 2>&1; }

# An older installer of the same files: the version is all that differs.
old=$work/dorv-0.9.0-windows-x64-setup.exe
cmake -DZIP="$zip" -DVERSION=0.9.0 -DOUTPUT="$old" -DMAKENSIS="$(command -v makensis)" \
    -DSCRIPT="$root/cmake/package/installer.nsi" -P "$root/cmake/package/installer.cmake" >/dev/null

mkdir -p "$WINEPREFIX"
run wineboot --init || true  # prints a harmless syswow64 error
"$wineserver" -w
c=$WINEPREFIX/drive_c
clap=$c/Program\ Files/Common\ Files/CLAP
vst3=$c/Program\ Files/Common\ Files/VST3
instdir=$c/Program\ Files/Dorv
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dorv'
# A user's preset that no install or uninstall may touch.
appdata=$(echo "$c"/users/*/AppData/Roaming)
mkdir -p "$appdata/Tolvo/io.tvq.dorv"
echo 'mine' >"$appdata/Tolvo/io.tvq.dorv/Mine.dorvpreset"

# The prefix's files and software registry, for the before and after.
state() {
    (cd "$c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print | sort)
    local hive
    for hive in 'HKLM\Software' 'HKCU\Software'; do
        "$wine" reg query "$hive" /s </dev/null 2>/dev/null | tr -d '\r'
    done
}
state >"$work/before"
value() {  # value NAME: the Dorv uninstall entry's value, or nothing
    "$wine" reg query "$key" /v "$1" /reg:64 </dev/null 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

run "$old" /S || fail "the older installer failed"
"$wineserver" -w
[ "$(value DisplayVersion)" = 0.9.0 ] || fail "0.9.0 not registered"
run "$setup" /S || fail "the installer failed"
"$wineserver" -w

# Installed in place over 0.9.0: one entry, this version, every value set.
entries=$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s \
    </dev/null 2>/dev/null | grep -c 'DisplayName.*Dorv' || true)
[ "$entries" = 1 ] || fail "$entries Dorv entries in Apps & features"
[ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(value DisplayVersion)'"
[ "$(value DisplayName)" = Dorv ] || fail "DisplayName"
[ "$(value Publisher)" = Tolvo ] || fail "Publisher"
[ "$(value UninstallString)" = '"C:\Program Files\Dorv\uninstall.exe"' ] || fail "UninstallString"
[ "$(value QuietUninstallString)" = '"C:\Program Files\Dorv\uninstall.exe" /S' ] ||
    fail "QuietUninstallString"
size=$(value EstimatedSize)
[ $((size)) -gt 1000 ] || fail "EstimatedSize $size"

# The files where they belong, the zip's byte for byte.
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
from=$work/zip/dorv-$version-windows-x64
cmp "$from/dorv.clap" "$clap/dorv.clap" || fail "dorv.clap differs from the zip's"
diff -r "$from/dorv.vst3" "$vst3/dorv.vst3" >/dev/null || fail "dorv.vst3 differs from the zip's"
for f in README.txt LICENSE.txt uninstall.exe; do
    [ -f "$instdir/$f" ] || fail "no $f in C:\\Program Files\\Dorv"
done
cmp "$from/LICENSE.txt" "$instdir/LICENSE.txt" || fail "LICENSE.txt differs"

# Steinberg's validator on the installed bundle, when there is one here.
validator=${VST3_VALIDATOR_EXE:-$root/../shared/tools/vst3-validator.exe}
[ -f "$validator" ] || validator=$(command -v vst3-validator.exe || true)
if [ -n "$validator" ] && [ -f "$validator" ]; then
    "$wine" "$validator" 'C:\Program Files\Common Files\VST3\dorv.vst3' </dev/null \
        >"$work/validator.log" 2>&1 || { tr -d '\r' <"$work/validator.log" | tail -30; fail "validator"; }
    grep -aq 'Result: .* tests passed, 0 tests failed' "$work/validator.log" ||
        { tr -d '\r' <"$work/validator.log" | tail -30; fail "validator"; }
else
    echo "installer: no vst3-validator.exe (VST3_VALIDATOR_EXE), validator skipped"
fi

# A silent uninstall (the uninstaller copies itself to a temporary folder
# and runs from there: wait for the prefix's processes to end).
run "$c/Program Files/Dorv/uninstall.exe" /S || fail "the uninstaller failed"
"$wineserver" -w
state >"$work/after"
diff "$work/before" "$work/after" || fail "the uninstall left the prefix changed"
echo "installer: $(basename "$setup") installs over 0.9.0, validates and uninstalls cleanly"
