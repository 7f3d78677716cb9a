#!/usr/bin/env bash
# Builds Dorv and runs every test: the normal build, then the whole suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the concurrency tests
# under ThreadSanitizer, then every fuzz target for a bounded time (clang,
# scripts/fuzz.sh; DORV_FUZZ_SECONDS each, 60 by default). Exits non-zero on
# any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

dorv_install_packages

# Editor tests need an X server; start a private one when none is given.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 91 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        break
    done
fi

jobs=$(nproc)
export LSAN_OPTIONS="suppressions=$DORV_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

echo "== build and test"
dorv_build build
ctest --test-dir build --output-on-failure -j "$jobs"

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
