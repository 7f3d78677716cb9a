#!/usr/bin/env bash
# lv2apply and lv2file render a drum programme through the bundle at default
# settings, with each parameter away from its default in turn, and at the
# values of the factory preset "Pew Pew"; each output equals our CLAP render
# of the same input at the same settings, bit for bit. lv2apply sets the
# controls before it activates the plug-in, lv2file after: either way they
# are the setting the sound starts from, with nothing gliding in.
#
# Usage: apply_test.sh BUNDLE RENDER AUDIO_TOOL
# (exit 77: lilv-utils or lv2file is not installed)
set -euo pipefail

bundle=$1
render=$2
audio=$3
for tool in lv2apply lv2file; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lv2"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/dorv.lv2"
"$audio" input "$work"
uri=https://tolvo.audio/dorv

same() {  # same NAME TOOL FILE CLAP_FILE
    local difference
    difference=$("$audio" compare "$3" "$4")
    [ "$difference" = "0 0" ] || { echo "FAIL: $1 through $2 differs from the CLAP render: $difference"; exit 1; }
}

check() {  # check NAME RENDER_OPTIONS [SYMBOL VALUE]...
    local name=$1 options=$2
    shift 2
    local apply=() file=()
    while [ $# -gt 0 ]; do
        apply+=(-c "$1" "$2")
        file+=(-p "$1:$2")
        shift 2
    done
    eval "\"$render\" $options \"$work/in.wav\" \"$work/$name-clap.wav\""
    LV2_PATH="$work/lv2:/usr/lib/lv2" lv2apply -i "$work/in.wav" -o "$work/$name-apply.wav" \
        "${apply[@]}" "$uri"
    same "$name" lv2apply "$work/$name-apply.wav" "$work/$name-clap.wav"
    LV2_PATH="$work/lv2:/usr/lib/lv2" lv2file --ignore-clipping -i "$work/in.wav" \
        -o "$work/$name-file.wav" "${file[@]}" "$uri" >/dev/null
    same "$name" lv2file "$work/$name-file.wav" "$work/$name-clap.wav"
}
check default ""
check amount "--set amount=85" amount 85
check frequency "--set frequency=2500" frequency 2500
check pinch "--set pinch=90" pinch 90
check direction "--set direction=up" direction 1
check hits-only "--set hits_only=on" hits_only 1
check sensitivity "--set sensitivity=80" sensitivity 80
check mix "--set mix=40" mix 40
check delta "--set delta=on" delta 1
check pew-pew '--preset "Pew Pew"' amount 80 frequency 1500 pinch 95 direction 0 hits_only 1 \
    sensitivity 55 mix 100 delta 0
echo "PASS"
