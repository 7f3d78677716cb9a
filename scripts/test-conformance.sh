#!/usr/bin/env bash
# The public validators on the plug-ins of a build folder:
#   - clap-validator: every test on build/dorv.clap (none may fail; the only
#     skips allowed are the tests for note ports and further port
#     configurations, which a stereo effect has none of), then its fuzzer for
#     DORV_CLAP_FUZZ_SECONDS (60 by default);
#   - Steinberg's VST3 validator, extensive (-e), and with a fresh instance per
#     test (-e -l), on build/dorv.vst3;
#   - pluginval at strictness 10 on build/dorv.vst3: its default order with
#     the editor on the X server (DISPLAY), then headless in random orders for
#     the seeds 1 to 12, side by side;
#   - with --windows: the Windows VST3 validator under Wine (-e) on
#     build-windows/dorv.vst3, and nothing else (test-windows.sh runs it with
#     its Wine prefix).
# Each tool comes from its environment variable (CLAP_VALIDATOR, PLUGINVAL,
# VST3_VALIDATOR, VST3_VALIDATOR_EXE), else ../shared/tools beside the
# project, else PATH; a tool found nowhere is skipped with one line saying so.
# A failure prints the tool's own lines about it and fails the run. Called by
# test.sh after the normal build; runs on its own as well.
#
#   scripts/test-conformance.sh [--windows]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

windows=0
case "${1:-}" in
    "") ;;
    --windows) windows=1 ;;
    *) echo "usage: scripts/test-conformance.sh [--windows]" >&2; exit 2 ;;
esac

jobs=$DORV_JOBS
work=$(mktemp -d "${TMPDIR:-/tmp}/dorv-conformance.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# find_tool VARIABLE FILE: the tool's path on stdout; nothing when it is nowhere.
# A variable that names no program is an error of its own.
find_tool() {
    local given=${!1:-}
    if [ -n "$given" ]; then
        if [ ! -x "$given" ]; then
            echo "$1=$given is not a program" >&2
            return 1
        fi
        echo "$given"
    elif [ -x "$DORV_ROOT/../shared/tools/$2" ]; then
        echo "$DORV_ROOT/../shared/tools/$2"
    else
        command -v "$2" || true
    fi
}

# fail NAME: reports a failed run, then the tool's lines that say why (from
# standard input), and marks the whole part failed.
fail() {
    echo "FAILED: $1"
    cat
    failed=1
}

# limited SECONDS COMMAND...: the command, stopped when it runs too long.
limited() {
    local seconds=$1
    shift
    timeout --kill-after=10 "$seconds" "$@"
}

clap_tests() {
    local tool=$1 log=$work/clap-validate.json
    echo "== clap-validator validate"
    local rc=0
    limited 300 "$tool" validate --json -j "$jobs" build/dorv.clap \
        >"$log" 2>"$work/clap-validate.err" || rc=$?
    # Skips an effect without note ports or extra port configurations must have.
    local allowed='^(process-note-out-of-place-basic|process-note-inconsistent|process-note-wildcard|layout-audio-ports-activation|layout-audio-ports-config|layout-configurable-audio-ports)$'
    local results
    if ! results=$(jq -r '.results[] | "\(.status.code)\t\(.test[].test)\t\(.status.details // "")"' \
        "$log" 2>/dev/null); then
        fail "clap-validator validate (exit $rc, no results)" <"$work/clap-validate.err"
        return
    fi
    local bad
    bad=$(awk -F'\t' -v allowed="$allowed" \
        '$1 != "success" && $1 != "warning" && !($1 == "skipped" && $2 ~ allowed) { print $1 ": " $2 ": " $3 }' \
        <<<"$results")
    awk -F'\t' '$1 == "warning" { print "warning: " $2 ": " $3 }' <<<"$results"
    if [ -n "$bad" ] || [ "$rc" -ne 0 ]; then
        fail "clap-validator validate (exit $rc)" <<<"${bad:-$(cat "$work/clap-validate.err")}"
    else
        awk -F'\t' '{ n[$1]++ } END { printf "clap-validator validate: %d passed, %d warnings, 0 failed, %d skipped (no note ports, no further port configurations)\n", n["success"], n["warning"], n["skipped"] }' <<<"$results"
    fi
}

clap_fuzz() {
    local tool=$1 seconds=${DORV_CLAP_FUZZ_SECONDS:-60} log=$work/clap-fuzz.log
    echo "== clap-validator fuzz (${seconds} s)"
    if limited $((seconds + 120)) "$tool" fuzz --duration "${seconds}s" -j "$jobs" build/dorv.clap \
        >"$log" 2>&1; then
        echo "clap-validator fuzz: no failure in $seconds s"
    else
        fail "clap-validator fuzz" < <(sed 's/\x1b\[[0-9;]*m//g' "$log" | tail -n 80)
    fi
}

# vst3_check NAME LOG RC: passes when the validator exited 0 and counted no
# failure; else prints each failed test with the lines it wrote.
vst3_check() {
    local name=$1 log=$2 rc=$3
    local summary
    summary=$(grep -a 'tests passed' "$log" | tail -n 1 || true)
    if [ "$rc" -eq 0 ] && grep -q ', 0 tests failed' <<<"$summary"; then
        echo "$name: ${summary#Result: }"
        return
    fi
    local failures
    failures=$(tr -d '\r' <"$log" | awk '
        /^\[.*\]$/ && $0 != "[Succeeded]" && $0 != "[Failed]" { block = "" }
        { block = block $0 "\n" }
        $0 == "[Failed]" { printf "%s", block; block = "" }')
    # Without a failed test to show (a crash, say), the output's end.
    fail "$name (exit $rc)" <<<"${failures:-$(tr -d '\r' <"$log" | tail -n 30)}
$summary"
}

vst3_tests() {
    local tool=$1
    local flags
    for flags in "-e" "-e -l"; do
        echo "== VST3 validator $flags"
        local log=$work/vst3${flags// /}.log rc=0
        # shellcheck disable=SC2086
        limited 600 "$tool" $flags build/dorv.vst3 >"$log" 2>&1 || rc=$?
        vst3_check "VST3 validator $flags" "$log" "$rc"
    done
}

vst3_windows() {
    local tool=$1 log=$work/vst3-windows.log rc=0
    echo "== VST3 validator -e under Wine (build-windows)"
    limited 600 "$DORV_ROOT/scripts/wine-run.sh" "$tool" -e \
        "Z:${DORV_ROOT//\//\\}\\build-windows\\dorv.vst3" >"$log" 2>&1 || rc=$?
    vst3_check "VST3 validator -e under Wine" "$log" "$rc"
}

# pluginval_run NAME LOG ARGS...: one pluginval run on build/dorv.vst3 in a
# home of its own, so that runs side by side share no settings; its report
# goes to standard output.
pluginval_run() {
    local name=$1 log=$2
    shift 2
    local home
    home=$(mktemp -d "$work/home.XXXXXX")
    local rc=0
    HOME=$home XDG_CONFIG_HOME=$home/.config limited 900 "$pluginval" --strictness-level 10 \
        "$@" --validate build/dorv.vst3 >"$log" 2>&1 || rc=$?
    if [ "$rc" -eq 0 ] && grep -q '^SUCCESS' "$log"; then
        echo "pluginval $name: passed"
    else
        # Each failed check with the test it belongs to.
        echo "FAILED: pluginval $name (exit $rc)"
        awk '/^Starting tests in:/ { test = $0 } /^!!!|FAILED/ { if (test) print test; test = ""; print }' "$log"
        [ "$rc" -eq 0 ] || [ "$rc" -eq 1 ] || tail -n 20 "$log"
        return 1
    fi
}

pluginval_tests() {
    echo "== pluginval, strictness 10"
    if [ -n "${DISPLAY:-}" ]; then
        pluginval_run "default order, editor on $DISPLAY" "$work/pluginval.log" || failed=1
    else
        echo "pluginval default order: no DISPLAY, run headless"
        pluginval_run "default order, headless" "$work/pluginval.log" --skip-gui-tests || failed=1
    fi
    # The seeds side by side, headless; their reports in seed order.
    export -f pluginval_run limited
    export pluginval work
    if ! seq 1 12 | xargs -P "$jobs" -I{} env -u DISPLAY bash -c \
        'pluginval_run "--randomise --random-seed {}" "$work/pluginval-{}.log" --skip-gui-tests \
            --randomise --random-seed {} >"$work/pluginval-{}.report"'; then
        failed=1
    fi
    local seed
    for seed in $(seq 1 12); do cat "$work/pluginval-$seed.report"; done
}

missing=()
if [ "$windows" -eq 1 ]; then
    exe=$(find_tool VST3_VALIDATOR_EXE vst3-validator.exe)
    if [ -n "$exe" ]; then vst3_windows "$exe"; else missing+=(vst3-validator.exe); fi
else
    for f in build/dorv.clap build/dorv.vst3; do
        [ -e "$f" ] || { echo "$f is missing: build first" >&2; exit 1; }
    done
    clap=$(find_tool CLAP_VALIDATOR clap-validator)
    vst3=$(find_tool VST3_VALIDATOR vst3-validator)
    pluginval=$(find_tool PLUGINVAL pluginval)
    if [ -n "$clap" ]; then clap_tests "$clap"; else missing+=(clap-validator); fi
    if [ -n "$vst3" ]; then vst3_tests "$vst3"; else missing+=(vst3-validator); fi
    if [ -n "$pluginval" ]; then pluginval_tests; else missing+=(pluginval); fi
    # The fuzzer last: it takes every core for its whole time.
    if [ -n "$clap" ]; then clap_fuzz "$clap"; fi
fi

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Not found, skipped: ${missing[*]} (set its variable, or put it in ../shared/tools or on PATH)"
fi
if [ "$failed" -ne 0 ]; then
    echo "Conformance: FAILED"
    exit 1
fi
echo "Conformance: passed"
