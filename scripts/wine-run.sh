#!/usr/bin/env bash
# Runs one Windows program under Wine: CTest's CMAKE_CROSSCOMPILING_EMULATOR
# for the cross build (cmake/mingw-w64-x86_64.cmake).
#
# The Wine prefix is made on first use (WINEPREFIX, else a folder in the user's
# cache), with the X11 driver's "Managed" set to N so that closing a window
# does not wait for a window manager. Wine's helper processes outlive the
# program and inherit its output: the program therefore writes into files that
# are copied out once it has finished, so CTest never waits on those helpers.
set -uo pipefail

export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dorv-wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts in a new prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=${KIT_WINE:-/usr/lib/wine/wine64}

if [ ! -f "$WINEPREFIX/.dorv-ready" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.dorv-ready" ]; then
            log="$WINEPREFIX/setup.log"
            "$wine" wineboot --init >"$log" 2>&1 </dev/null
            "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
                >>"$log" 2>&1 </dev/null
            touch "$WINEPREFIX/.dorv-ready"
        fi
    ) 9>"$WINEPREFIX/.setup.lock"
fi

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$wine" "$@" >"$out" 2>"$err" </dev/null
rc=$?
# Now and then, with many programs starting at once, Wine fails to start one
# (no output at all, Wine's own message silenced by WINEDEBUG): start it again.
if [ "$rc" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    echo "$(date +%T) exit $rc without output, started again: $*" >>"$WINEPREFIX/restarts.log"
    "$wine" "$@" >"$out" 2>"$err" </dev/null
    rc=$?
fi
cat "$out"
cat "$err" >&2
exit $rc
