#!/usr/bin/env bash
# lv2apply renders a drum programme through the bundle at default settings
# and at the values of the factory preset "Pew Pew"; each output equals our
# CLAP render of the same input at the same settings, bit for bit.
#
# Usage: apply_test.sh BUNDLE RENDER AUDIO_TOOL   (exit 77: lilv-utils is not installed)
set -euo pipefail

bundle=$1
render=$2
audio=$3
command -v lv2apply >/dev/null || { echo "SKIP: lv2apply is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lv2"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/dorv.lv2"
"$audio" input "$work"

check() {  # check NAME RENDER_OPTIONS LV2APPLY_OPTIONS
    # shellcheck disable=SC2086
    LV2_PATH="$work/lv2:/usr/lib/lv2" lv2apply -i "$work/in.wav" -o "$work/$1-lv2.wav" $3 \
        https://tolvo.audio/dorv
    eval "\"$render\" $2 \"$work/in.wav\" \"$work/$1-clap.wav\""
    local difference
    difference=$("$audio" compare "$work/$1-lv2.wav" "$work/$1-clap.wav")
    [ "$difference" = "0 0" ] || { echo "FAIL: $1 differs from the CLAP render: $difference"; exit 1; }
}
check default "" ""
check pew-pew '--preset "Pew Pew"' \
    "-c amount 80 -c frequency 1500 -c pinch 95 -c direction 0 -c hits_only 1 -c sensitivity 55 -c mix 100 -c delta 0"
echo "PASS"
