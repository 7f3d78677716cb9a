# Sourced by the tests that drive a window through a window manager (openbox)
# and XTEST (xdotool): starting the manager, reading windows' geometry,
# waiting for a size or a drawing. Callers set `work` (a scratch folder) and
# `fail`. The waits allow a busy machine plenty of time: only failures use it.

# wm_start: openbox on $DISPLAY, its settings kept in $work; waits until it manages.
wm_start() {
    HOME="$work" XDG_CONFIG_HOME="$work/.config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not start"
}

# geometry WINDOW: "X Y WIDTH HEIGHT", the position on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# size WINDOW: "WIDTHxHEIGHT"
size() {
    read -r _ _ w h <<<"$(geometry "$1")"
    echo "${w}x$h"
}

# wait_size WINDOW WxH: true once the window has that size (within 30 s).
wait_size() {
    for _ in $(seq 300); do
        [ "$(size "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# wait_resized WINDOW WxH: true once the window no longer has that size (within 30 s).
wait_resized() {
    for _ in $(seq 300); do
        [ "$(size "$1")" != "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# wait_drawn WINDOW: true once the window shows more than one colour (within
# 60 s): the editor in it has drawn, and from then on takes input.
wait_drawn() {
    for _ in $(seq 300); do
        [ "$(import -window "$1" png:- 2>/dev/null | convert - -format %k info: 2>/dev/null)" \
            -gt 1 ] 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}

# settle WINDOW: waits until the window's size stays put for 0.3 s (within 3 s).
settle() {
    local last="" now
    for _ in $(seq 10); do
        now=$(size "$1")
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.3
    done
}

# click X Y: a left click at a screen position.
click() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool click 1
}

# drag X Y DX DY: a left drag from a screen position, in five steps.
drag() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.1
    for _ in 1 2 3 4 5; do
        xdotool mousemove_relative -- "$(($3 / 5))" "$(($4 / 5))"
        sleep 0.1
    done
    xdotool mouseup 1
}

# zoom EDITOR SCALE: a click on the zoom button of a kit editor drawn at SCALE
# (the header's right end: 44 view units from the right, 24 down).
zoom() {
    read -r x y w _ <<<"$(geometry "$1")"
    click "$(awk -v x="$x" -v w="$w" -v s="$2" 'BEGIN {print int(x + w - 44 * s)}')" \
        "$(awk -v y="$y" -v s="$2" 'BEGIN {print int(y + 24 * s)}')"
}
