#!/usr/bin/env bash
# The Windows build: cross-compiled with mingw-w64 into build-windows/, and
# every test run under Wine (the DLL's export and import tables included).
# Called by test.sh; runs on its own as well.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

dorv_install_packages

# All Wine programs of one run share one wineserver, prefix and X display.
export WINEPREFIX=${WINEPREFIX:-$DORV_ROOT/build-windows/wine}
export WINEDEBUG=-all
wineserver=/usr/lib/wine/wineserver64
xvfb_pid=""
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 121 150); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        break
    done
fi

echo "== Windows build (mingw-w64), tests under Wine"
# The Linux build is what the Windows build's renders and snapshots must match.
dorv_build build
dorv_build build-windows -DCMAKE_TOOLCHAIN_FILE="$DORV_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DKIT_BUILD_BENCH=OFF
mkdir -p "$WINEPREFIX"
# A persistent server, made before the first program so that it does not
# inherit any test's output; then the prefix is made once.
"$wineserver" -p >>"$WINEPREFIX/server.log" 2>&1 </dev/null || true  # one may run already
scripts/wine-run.sh cmd /c exit
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"
