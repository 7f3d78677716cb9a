#!/usr/bin/env bash
# Builds Dorv and runs every test: the normal build, the public validators
# on its plug-ins (scripts/test-conformance.sh), the Release and the
# hardened-flags builds (warning-free under -Werror, and rendering as the
# normal build does), the packages (scripts/test-package.sh), then the whole
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, the concurrency
# tests under ThreadSanitizer, the Windows build under Wine, then every fuzz
# target for a bounded time (clang, scripts/fuzz.sh; DORV_FUZZ_SECONDS each,
# 60 by default). Exits non-zero on any failure.
#
#   scripts/test.sh                    everything
#   scripts/test.sh --quick            the normal build and its tests, but Ardour's and the README's
#   scripts/test.sh --print-packages   list the Debian packages it installs when missing
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

quick=0
case "${1:-}" in
    "") ;;
    --quick) quick=1 ;;
    --print-packages) dorv_packages test; exit 0 ;;
    *) echo "usage: scripts/test.sh [--quick | --print-packages]" >&2; exit 2 ;;
esac

dorv_install_packages test

# Editor tests need an X server; start a private one when none is given.
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
dorv_x_display 91 120

jobs=$DORV_JOBS
export LSAN_OPTIONS="suppressions=$DORV_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

echo "== build and test"
dorv_build build "${DORV_TEST_OPTIONS[@]}"
if [ "$quick" -eq 1 ]; then
    ctest --test-dir build --output-on-failure -j "$jobs" -LE 'ardour|readme'
    echo "Quick test run passed."
    exit 0
fi
ctest --test-dir build --output-on-failure -j "$jobs"
"$DORV_ROOT/scripts/test-conformance.sh"

# Distributions build with their own optimisation and hardening flags: every
# target builds warning-free with both, and the plug-in renders the demo
# drums through "Laser" exactly as the normal build does.
smoke=$(mktemp -d "${TMPDIR:-/tmp}/dorv-smoke.XXXXXX")
build/dorv-drums "$smoke/drums.wav"
build/dorv-render --plugin build/dorv.clap --preset Laser "$smoke/drums.wav" "$smoke/normal.wav"
hardened="-O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong"
for flavour in release hardened; do
    echo "== $flavour build"
    if [ "$flavour" = release ]; then
        dorv_build build-release -DCMAKE_BUILD_TYPE=Release "${DORV_TEST_OPTIONS[@]}"
    else
        dorv_build build-hardened -DCMAKE_BUILD_TYPE=None "-DCMAKE_C_FLAGS=$hardened" \
            "-DCMAKE_CXX_FLAGS=$hardened" "${DORV_TEST_OPTIONS[@]}"
    fi
    "build-$flavour/dorv-render" --plugin "build-$flavour/dorv.clap" --preset Laser \
        "$smoke/drums.wav" "$smoke/$flavour.wav"
    cmp "$smoke/normal.wav" "$smoke/$flavour.wav"
done
rm -rf "$smoke"

"$DORV_ROOT/scripts/test-package.sh"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
dorv_build build-asan -DKIT_SANITIZE=address -DKIT_BUILD_BENCH=OFF
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== ThreadSanitizer (concurrency tests)"
dorv_build build-tsan -DKIT_SANITIZE=thread -DKIT_BUILD_BENCH=OFF
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L concurrency

"$DORV_ROOT/scripts/test-windows.sh"

echo "== libFuzzer targets"
"$DORV_ROOT/scripts/fuzz.sh" "${DORV_FUZZ_SECONDS:-60}"

echo "All test runs passed."
