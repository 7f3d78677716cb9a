#!/usr/bin/env bash
# jalv runs the bundle as a JACK client (on a dummy JACK server of its own)
# with the editor embedded in its GTK window; a snapshot of jalv's window
# shows the editor, pixel for pixel as our own viewer draws it.
#
# Usage: jalv_test.sh BUNDLE VIEWER SHOT.png   (exit 77: no display, or jalv,
# jackd or ImageMagick is not installed)
set -euo pipefail

bundle=$1
viewer=$2
shot=$3
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }
for tool in jalv.gtk3 jackd jack_wait import compare convert xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
fail() {
    echo "FAIL: $*"
    [ -f "$work/jalv.log" ] && cat "$work/jalv.log"
    exit 1
}

work=$(mktemp -d)
jalv_pid=""
source "$(dirname "$0")/../support/jack_server.sh"
source "$(dirname "$0")/../support/window_manager.sh"
trap 'stop "$jalv_pid"; stop "$jackd_pid"; rm -rf "$work"' EXIT
mkdir "$work/lv2"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/dorv.lv2"
export HOME="$work" XDG_CONFIG_HOME="$work/.config" JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="dorv-lv2-test-$$"
jack_start "$work/jackd.log" || fail "the JACK server did not start"
LV2_PATH="$work/lv2:/usr/lib/lv2" jalv.gtk3 https://tolvo.audio/dorv >"$work/jalv.log" 2>&1 &
jalv_pid=$!

# jalv's window, and the editor's own window (class KitEditor) inside it.
toplevel="" editor=""
for _ in $(seq 600); do
    toplevel=$(xwininfo -root -tree 2>/dev/null |
        awk '/\("jalv.gtk3" "Jalv.gtk3"\)/ && /"Dorv"/ {print $1; exit}')
    [ -n "$toplevel" ] &&
        editor=$(xwininfo -id "$toplevel" -tree 2>/dev/null | awk '/"KitEditor"/ {print $1; exit}')
    [ -n "$editor" ] && break
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv ended"
    sleep 0.1
done
[ -n "$editor" ] || fail "no editor window in jalv's"
wait_drawn "$editor" || fail "the editor drew nothing"
absolute() {  # absolute WINDOW: "X Y WIDTH HEIGHT"
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
read -r ex ey ew eh <<<"$(absolute "$editor")"
read -r tx ty _ _ <<<"$(absolute "$toplevel")"
[ "$ew" = 1000 ] && [ "$eh" = 600 ] || fail "the editor is ${ew}x$eh, not 1000x600"
import -window "$toplevel" "$shot"

# The editor's part of the snapshot against the viewer's drawing of the editor.
convert "$shot" -crop "${ew}x$eh+$((ex - tx))+$((ey - ty))" +repage "$work/editor.png"
"$viewer" --size 1000x600 --shot "$work/view.png" >/dev/null
differing=$(compare -metric AE -fuzz 3% "$work/editor.png" "$work/view.png" null: 2>&1 || true)
[ "$differing" -le 600 ] 2>/dev/null || fail "$differing pixels differ from the viewer's editor"
echo "PASS ($differing pixels differ; snapshot: $shot)"
