#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan, coverage feedback)
# and runs each for a bounded time on a scratch copy of its committed corpus
# and past findings. Any crash, leak, sanitizer report or failed check stops
# that target and fails the run; its input is left in the scratch folder.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   (default: 60 seconds, every target)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

seconds=${1:-60}
shift || true
CC=clang-14 CXX=clang++-14 dorv_build build-fuzz -DKIT_FUZZ=ON -DKIT_BUILD_BENCH=OFF

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in build-fuzz/fuzz/fuzz-*; do targets+=("${f##*/fuzz-}"); done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dorv-fuzz.XXXXXX")
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$scratch/$t/corpus" "$scratch/$t/crash"
    for d in tests/fuzz/corpus/$t tests/fuzz/findings/$t; do
        [ -d "$d" ] && cp "$d"/* "$scratch/$t/corpus/" 2>/dev/null || true
    done
    dict=()
    [ -f "tests/fuzz/$t.dict" ] && dict=("-dict=tests/fuzz/$t.dict")
    "build-fuzz/fuzz/fuzz-$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$scratch/$t/crash/" "${dict[@]}" \
        "$scratch/$t/corpus" >"$scratch/$t/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t/log" | tail -1)
        printf 'fuzz %-12s %10s executions in %ss, no findings\n' "$t" "$runs" "$seconds"
    else
        failed=1
        echo "fuzz $t FAILED; log and input in $scratch/$t:"
        grep -E 'ERROR|fuzz check failed|SUMMARY|Test unit written' "$scratch/$t/log" | head -20
        echo "Add the input to tests/fuzz/findings/$t/ with the fix."
    fi
done
[ "$failed" -eq 0 ] && rm -rf "$scratch"
exit "$failed"
