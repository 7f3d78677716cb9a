#!/usr/bin/env bash
# The editor's sizes in jalv (on a dummy JACK server of its own) under a
# window manager (openbox) on a 1920x1080 screen, used through the X server
# (XTEST): the zoom button and the grip grow jalv's window with the editor
# (through ui:resize and the editor window's size hints), never crop it, skip
# the zoom that does not fit the screen, and the editor follows jalv's window
# when the window manager resizes it.
#
# Usage: jalv_sizes_test.sh BUNDLE   (exit 77: no display, or jalv, jackd,
# openbox, wmctrl or xdotool is not installed)
set -euo pipefail

bundle=$1
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }
for tool in jalv.gtk3 jackd jack_wait openbox wmctrl xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
fail() {
    echo "FAIL: $*"
    [ -f "$work/jalv.log" ] && cat "$work/jalv.log"
    exit 1
}
source "$(dirname "$0")/../support/window_manager.sh"

wm_pid="" jalv_pid=""
source "$(dirname "$0")/../support/jack_server.sh"
trap 'stop "$jalv_pid"; stop "$jackd_pid"; stop "$wm_pid"; rm -rf "$work"' EXIT
mkdir "$work/lv2"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/dorv.lv2"
export HOME="$work" XDG_CONFIG_HOME="$work/.config" JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="dorv-lv2-sizes-$$"
wm_start
jack_start "$work/jackd.log" || fail "no JACK server"
LV2_PATH="$work/lv2" jalv.gtk3 https://tolvo.audio/dorv >"$work/jalv.log" 2>&1 &
jalv_pid=$!

# jalv's window (as the window manager manages it) and the editor's inside it.
top="" editor=""
for _ in $(seq 600); do
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv ended"
    top=$(xdotool search --all --pid "$jalv_pid" --name '^Dorv$' 2>/dev/null | head -1 || true)
    [ -n "$top" ] && editor=$(xwininfo -id "$top" -tree | awk '/"KitEditor"/ {print $1; exit}')
    [ -n "$editor" ] && break
    sleep 0.1
done
[ -n "$editor" ] || fail "no editor window in jalv's"
wait_drawn "$editor" || fail "the editor drew nothing"
wmctrl -i -r "$top" -e 0,0,0,-1,-1
settle "$top"

# shown WHAT: the editor lies wholly inside jalv's window.
shown() {
    settle "$top"
    settle "$editor"
    read -r ex ey ew eh <<<"$(geometry "$editor")"
    read -r tx ty tw th <<<"$(geometry "$top")"
    [ "$ex" -ge "$tx" ] && [ "$ey" -ge "$ty" ] && [ $((ex + ew)) -le $((tx + tw)) ] &&
        [ $((ey + eh)) -le $((ty + th)) ] ||
        fail "$1: the editor (${ew}x$eh at $ex,$ey) is cut off by jalv's window (${tw}x$th at $tx,$ty)"
}
expect() {  # expect WxH WHAT: the editor's size, shown whole
    wait_size "$editor" "$1" || fail "$2: the editor is $(size "$editor"), not $1"
    shown "$2"
}

expect 1000x600 "opened"
zoom "$editor" 1
expect 1500x900 "150 %"
# The grip, dragged outwards by 100 and 50 pixels.
read -r x y w h <<<"$(geometry "$editor")"
drag $((x + w - 6)) $((y + h - 6)) 100 50
expect 1600x950 "the grip"
# jalv's window made larger by the window manager: the editor fills it.
wmctrl -i -r "$top" -e 0,0,0,1800,1000
settle "$top"
read -r _ _ tw th <<<"$(geometry "$top")"
read -r _ _ ew eh <<<"$(geometry "$editor")"
[ "$ew" = "$tw" ] && [ "$eh" -gt 950 ] || fail "jalv's window at ${tw}x$th holds the editor at ${ew}x$eh"
shown "jalv's window resized"
# 200 % does not fit the screen: the zoom goes on to 75 %, and the editor
# (drawn smaller) still fills jalv's window, which GTK does not shrink.
zoom "$editor" 1.5
sleep 0.5
shown "past 200 %"
read -r _ _ ew eh <<<"$(geometry "$editor")"
[ "$ew" -le 1920 ] && [ "$eh" -le 1080 ] || fail "past 200 %: the editor is ${ew}x$eh"
echo PASS
