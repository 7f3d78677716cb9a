#!/usr/bin/env bash
# Dorv as a VST3 or LV2 plug-in in Ardour 7, headless: Ardour finds the
# bundle (build/dorv.vst3 through its scanner, build/dorv.lv2 in ~/.lv2),
# loads it on a track in a session with a drum region, bounces the session
# (ardour7-export) with Amount 0 and with a laser setting, and saves and
# reloads every parameter (for LV2 also the editor settings of the state).
# Runs with its own HOME, Ardour's dummy audio backend and a time limit on
# every Ardour call.
#
# Usage: ardour_test.sh vst3|lv2 BUNDLE AUDIO_TOOL   (exit 77: Ardour is not installed)
set -euo pipefail

format=$1
bundle=$2
audio=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scanner=/usr/lib/ardour7/ardour-vst3-scanner
for tool in ardour7-lua ardour7-export; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ "$format" = lv2 ] || [ -x "$scanner" ] || { echo "SKIP: $scanner is not installed"; exit 77; }

work=$(mktemp -d)
trap '[ -n "${DORV_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export DORV_SESSION="$work/dorvtest" DORV_FRAMES=96000
export DORV_PLUGIN_TYPE=${format^^}

fail() {
    echo "FAIL: $*"
    exit 1
}
# Ardour calls get a time limit and their output is kept for the failure report.
# A call that hangs has its threads' stacks printed (when gdb is there) and is
# run once more; a second hang fails the test.
run_limited() {  # run_limited LOG COMMAND...: 0 done, 1 failed, 2 hung
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    local pid=$! tenths=0
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$tenths" -ge 1800 ]; then
            echo "HANG: $* (pid $pid) after 180 s"
            command -v gdb >/dev/null &&
                gdb -p "$pid" -batch -ex 'thread apply all bt' 2>/dev/null | grep -E '^(#|Thread)' | head -120
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            return 2
        fi
        sleep 0.1
        tenths=$((tenths + 1))
    done
    wait "$pid"
}
ardour() {
    local log=$work/ardour.log status=0
    run_limited "$log" "$@" || status=$?
    if [ "$status" -eq 2 ]; then
        status=0
        run_limited "$log" "$@" || status=$?
    fi
    if [ "$status" -ne 0 ] || grep -q '^FAIL' "$log"; then
        cat "$log"
        fail "$*"
    fi
}

# 1. Install (and scan). Ardour without its GUI only reads VST3 scanner
#    caches, and a cache counts when it is newer than the bundle: age the
#    copy first. LV2 bundles it reads itself.
mkdir -p "$HOME/.$format"
cp -r "$bundle" "$HOME/.$format/"
if [ "$format" = vst3 ]; then
    find "$HOME/.vst3/dorv.vst3" -exec touch -d '-10 seconds' {} +
    LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -q -f "$HOME/.vst3/dorv.vst3" ||
        fail "the VST3 scanner failed"
    grep -q 'uid="A00AE0BCA3DB2B358D2D3F6D2A2F74C1" name="Dorv"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i ||
        fail "the scanner did not record Dorv"
fi

# 2. The session with Dorv and the drum region.
"$audio" input "$work"
ardour ardour7-lua "$here/create_session.lua"
mkdir -p "$DORV_SESSION/interchange/dorvtest/audiofiles"
cp "$work/in%L.wav" "$work/in%R.wav" "$DORV_SESSION/interchange/dorvtest/audiofiles/"

# Sets the parameters, saves, reloads and checks that every value came back.
settle() {  # settle VALUES...
    local want=("$@") got
    DORV_PARAMS="$*" ardour ardour7-lua "$here/set_params.lua"
    ardour ardour7-lua "$here/read_params.lua"
    read -r -a got <<<"$(grep '^PARAMS' "$work/ardour.log" | cut -d' ' -f2-)"
    [ "${#got[@]}" -eq 8 ] || fail "read back ${#got[@]} values"
    for i in "${!want[@]}"; do
        awk -v a="${got[$i]}" -v b="${want[$i]}" 'BEGIN { d = a - b; exit !(d < 1e-3 && d > -1e-3) }' ||
            fail "parameter $i came back as ${got[$i]}, saved as ${want[$i]}"
    done
    echo "Reloaded: ${got[*]}"
}
bounce() {  # bounce NAME VALUES...
    local name=$1
    shift
    settle "$@"
    ardour ardour7-export -b float -o "$work/$name.wav" "$DORV_SESSION" dorvtest
    [ -s "$work/$name.wav" ] || fail "no bounce $name"
}
largest() { "$audio" compare "$1" "$2" | cut -d' ' -f1; }
rms() { "$audio" compare "$1" "$2" | cut -d' ' -f2; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 <= b + 0) }'; }

# Amount, Frequency, Pinch, Direction, Hits Only, Sensitivity, Mix, Delta.
# 3. Amount 0: what comes out is what went in. (Each bounce first saves,
#    reloads and checks the setting.)
bounce amount0 0 1000 50 0 0 50 100 0
diff=$(largest "$work/amount0.wav" "$work/in.wav")
echo "Amount 0: largest difference from the input $diff"
if ! below "$diff" 0; then
    "$audio" render "$work/in.wav" "$work/defaults.wav" 50 1000 50 0 0 50 100 0
    echo "Amount 0 bounce against the plug-in at its defaults: $(largest "$work/amount0.wav" "$work/defaults.wav")"
    fail "Amount 0 changed the sound (largest difference $diff)"
fi

# 4. A laser setting: Ardour's bounce is the plug-in's own output for it, as
#    our CLAP host renders it, and (when the effect changes the sound at all)
#    it differs from the input.
laser="100 1500 60 0 0 50 100 0"
# shellcheck disable=SC2086
bounce laser $laser
# shellcheck disable=SC2086
"$audio" render "$work/in.wav" "$work/laser_clap.wav" $laser
diff=$(largest "$work/laser.wav" "$work/laser_clap.wav")
echo "Laser: largest difference from the CLAP render $diff"
below "$diff" 1e-5 || fail "Ardour's laser bounce is not the plug-in's output (largest difference $diff)"
changed=$(rms "$work/laser_clap.wav" "$work/in.wav")
echo "Laser: RMS change of the plug-in's output $changed, of Ardour's bounce $(rms "$work/laser.wav" "$work/in.wav")"
if below "$changed" 0; then
    echo "NOTE: this build's effect leaves the laser setting's sound unchanged"
else
    below "$(rms "$work/laser.wav" "$work/in.wav")" 1e-4 && fail "the laser setting did not change the sound"
fi

# 5. Save and reload bring every parameter back (as each step above checked
#    too), here with every switch on.
settle 73 2500 35 1 1 80 60 1

# 6. LV2: the plug-in's state in the session (its state text, in the state
#    folder the session names) keeps the editor settings through a reload.
if [ "$format" = lv2 ]; then
    state_file() {
        local dir
        dir=$(grep -o 'state-dir="[^"]*"' "$DORV_SESSION/dorvtest.ardour" | head -1 | cut -d'"' -f2)
        find "$DORV_SESSION/plugins" -path "*/$dir/state.ttl" | head -1
    }
    file=$(state_file)
    [ -n "$file" ] && grep -q '^ui.zoom=1$' "$file" || fail "no state text in the session's state"
    editor='ui.zoom=1.5\nui.width=1200\nui.height=700\nui.glow=1\nui.trails=0.69999998807907104'
    sed -i "/^ui.zoom=1$/,/^ui.height=600$/c\\$editor" "$file"
    settle 73 2500 35 1 1 80 60 1
    file=$(state_file)
    for line in ui.zoom=1.5 ui.width=1200 ui.height=700 ui.glow=1 ui.trails=0.69999998807907104; do
        grep -qx "$line" "$file" || { cat "$file"; fail "the reloaded state lost $line"; }
    done
    echo "Editor settings kept: $(grep '^ui\.' "$file" | tr '\n' ' ')"
fi
echo "PASS"
