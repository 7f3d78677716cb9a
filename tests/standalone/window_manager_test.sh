#!/usr/bin/env bash
# dorv-standalone under a window manager (openbox) on a 1920x1080 screen, used
# as a user would through the X server (XTEST): the editor follows the window
# when the window manager maximises or resizes it and the window cannot shrink
# below the editor's minimum; the zoom button and the grip keep the window on
# the screen; a saved state holding a huge editor size opens clamped to it.
#
# Usage: window_manager_test.sh STANDALONE PLUGIN.clap   (exit 77: no display,
# or openbox, wmctrl, xdotool, jackd or ImageMagick is not installed)
set -euo pipefail

standalone=$1
plugin=$2
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }
for tool in openbox wmctrl xdotool xwininfo xprop jackd jack_wait import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
fail() {
    echo "FAIL: $*"
    [ -f "$work/standalone.log" ] && cat "$work/standalone.log"
    exit 1
}
source "$(dirname "$0")/../support/window_manager.sh"

wm_pid="" program=""
source "$(dirname "$0")/../support/jack_server.sh"
trap 'stop "$program"; stop "$jackd_pid"; stop "$wm_pid"; rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/.config" JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="dorv-wm-test-$$"
wm_start
jack_start "$work/jackd.log" || fail "no JACK server"

# open: starts the program on $work/state; sets top (its window) and editor.
open() {
    "$standalone" --api jack --no-connect --plugin "$plugin" --state "$work/state" \
        >"$work/standalone.log" 2>&1 &
    program=$!
    top="" editor=""
    for _ in $(seq 600); do
        kill -0 "$program" 2>/dev/null || fail "the program ended"
        top=$(xdotool search --all --pid "$program" --name '^Dorv$' 2>/dev/null | head -1 || true)
        [ -n "$top" ] &&
            editor=$(xwininfo -id "$top" -tree | awk '/"KitEditor"/ {print $1; exit}')
        [ -n "$editor" ] && break
        sleep 0.1
    done
    [ -n "$editor" ] || fail "no editor window"
    wait_drawn "$editor" || fail "the editor drew nothing"
    wmctrl -i -r "$top" -e 0,0,0,-1,-1  # top left, where the grip stays on the screen
    settle "$top"
}
close() {
    kill -INT "$program"
    wait "$program" || fail "the program failed on SIGINT"
    program=""
}
# same: the editor fills the window exactly, whatever its size.
same() {
    settle "$top"
    [ "$(size "$editor")" = "$(size "$top")" ] ||
        fail "$1: the editor is $(size "$editor") in a $(size "$top") window"
}
# grip_drawn: the window's bottom-right corner shows the grip, not black.
grip_drawn() {
    read -r x y w h <<<"$(geometry "$top")"
    import -window root -crop "12x12+$((x + w - 12))+$((y + h - 12))" "$work/corner.png"
    [ "$(convert "$work/corner.png" -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" != 0 ] ||
        fail "$1: the window's corner is black"
}
expect() {  # expect WxH WHAT
    wait_size "$top" "$1" || fail "$2: the window is $(size "$top"), not $1"
    same "$2"
}

open
expect 1000x600 "opened"
read -r _ _ screen_w screen_h <<<"$(geometry "$(xwininfo -root | awk '/Window id/ {print $4}')")"

# The window manager's maximise, resize and shrink.
wmctrl -i -r "$top" -b add,maximized_vert,maximized_horz
settle "$top"
[ "$(size "$top")" != 1000x600 ] || fail "the window manager did not maximise the window"
same "maximised"
grip_drawn "maximised"
wmctrl -i -r "$top" -b remove,maximized_vert,maximized_horz
wmctrl -i -r "$top" -e 0,0,0,1200,700
expect 1200x700 "resized by the window manager"
grip_drawn "resized"
wmctrl -i -r "$top" -e 0,0,0,600,300
expect 1000x520 "shrunk below the minimum"

# Zoom: 150 %, then 200 % would not fit the screen: 75 %.
wmctrl -i -r "$top" -e 0,0,0,1000,600
expect 1000x600 "back to the default"
zoom "$editor" 1
expect 1500x900 "150 %"
zoom "$editor" 1.5
expect 750x450 "past 200 %, which does not fit, to 75 %"
# The grip to 1650x990 at 75 %, then 100 % holds no more than the screen.
read -r x y _ _ <<<"$(geometry "$editor")"
drag $((x + 745)) $((y + 445)) 900 540
expect 1650x990 "the grip at 75 %"
zoom "$editor" 0.75
wait_resized "$editor" 1650x990 || fail "100 % after the grip: the editor kept 1650x990"
settle "$top"
read -r _ _ w h <<<"$(geometry "$editor")"
[ "$w" -le "$screen_w" ] && [ "$h" -le "$screen_h" ] && [ "$w" -gt 1650 ] ||
    fail "100 % after the grip: the editor is ${w}x$h on a ${screen_w}x$screen_h screen"
same "100 % after the grip"
close

# A state holding a size far beyond the screen opens at what the screen shows
# (the window manager, fitting the window with its frame onto the screen,
# then sets the size the file keeps).
grep -q '^ui.width=' "$work/state" || fail "no size in the saved state"
sed -i -e 's/^ui.width=.*/ui.width=32767/' -e 's/^ui.height=.*/ui.height=32767/' "$work/state"
open
read -r _ _ w h <<<"$(geometry "$editor")"
[ "$w" -le "$screen_w" ] && [ "$h" -le "$screen_h" ] ||
    fail "a huge size from the state: the editor is ${w}x$h"
same "a huge size from the state"
sleep 1
close
w=$(awk -F= '$1 == "ui.width" {print int($2)}' "$work/state")
h=$(awk -F= '$1 == "ui.height" {print int($2)}' "$work/state")
[ "$w" -le "$screen_w" ] && [ "$h" -le "$screen_h" ] || fail "the state keeps ${w}x$h"
echo PASS
