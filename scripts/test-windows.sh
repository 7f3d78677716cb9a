#!/usr/bin/env bash
# The Windows build: cross-compiled with mingw-w64 into build-windows/, and
# every test run under Wine (the DLL's export and import tables included),
# the VST3 validator on its bundle (scripts/test-conformance.sh --windows),
# then the zip and the installer cpack makes there, the installer run under
# Wine in a prefix of its own (test-installer.sh).
# Called by test.sh; runs on its own as well.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

dorv_install_packages test

# All Wine programs of one run share one wineserver, prefix and X display.
export WINEPREFIX=${WINEPREFIX:-$DORV_ROOT/build-windows/wine}
export WINEDEBUG=-all
wineserver=/usr/lib/wine/wineserver64
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
dorv_x_display 121 150

echo "== Windows build (mingw-w64), tests under Wine"
# The Linux build is what the Windows build's renders and snapshots must match.
dorv_build build "${DORV_TEST_OPTIONS[@]}"
dorv_build build-windows -DCMAKE_TOOLCHAIN_FILE="$DORV_ROOT/cmake/mingw-w64-x86_64.cmake"
mkdir -p "$WINEPREFIX"
# A persistent server, made before the first program so that it does not
# inherit any test's output; then the prefix is made once.
"$wineserver" -p >>"$WINEPREFIX/server.log" 2>&1 </dev/null || true  # one may run already
scripts/wine-run.sh cmd /c exit
ctest --test-dir build-windows --output-on-failure -j "$DORV_JOBS"
"$DORV_ROOT/scripts/test-conformance.sh" --windows

echo "== Windows package"
version=$(dorv_version build-windows)
out=$(cd build-windows && cpack 2>&1) || { echo "$out"; exit 1; }
zip=build-windows/dorv-$version-windows-x64.zip
listing=$(cmake -E tar tf "$zip")
for f in dorv.clap dorv.vst3/Contents/x86_64-win/dorv.vst3 README.txt LICENSE.txt; do
    grep -qx "dorv-$version-windows-x64/$f" <<<"$listing" || { echo "$zip lacks $f"; exit 1; }
done
echo "package: $zip"

echo "== Windows installer under Wine"
VST3_VALIDATOR_EXE=${VST3_VALIDATOR_EXE:-$DORV_ROOT/../shared/tools/vst3-validator.exe} \
    scripts/test-installer.sh build-windows
