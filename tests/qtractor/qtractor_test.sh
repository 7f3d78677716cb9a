#!/usr/bin/env bash
# Qtractor (on a dummy JACK server of its own, with the ALSA sequencer stand-in
# loaded, since these machines have no /dev/snd/seq) opens a session with one
# audio track that holds Dorv, as CLAP or LV2; the user double-clicks the
# plug-in in the track's list, which opens Dorv's editor in Qtractor's
# window, and presses Play; the transport rolls with the plug-in in the
# chain; Qtractor then closes on SIGTERM. Qtractor 0.9.31 restarts a CLAP
# plug-in that reports a latency change, so a plug-in that reported one at
# every activation crashed it here.
#
# Usage: qtractor_test.sh clap|lv2 BUILD_DIR STAND_IN.so
# (exit 77: no display, or Qtractor, jackd, xdotool or xwininfo is not installed)
set -euo pipefail

format=$1
build=$(cd "$2" && pwd)
stand_in=$3
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }
for tool in qtractor jackd jack_wait jack_showtime xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
source "$(dirname "$0")/../support/jack_server.sh"
qtractor_pid=""
fail() {
    echo "FAIL ($format): $*" >&2
    [ -f "$work/qtractor.log" ] && tail -n 40 "$work/qtractor.log" >&2
    [ -f "$work/jackd.log" ] && tail -n 20 "$work/jackd.log" >&2
    exit 1
}
stop() {  # stop PID: ends one process we started (killed after 5 s), and waits for it
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
trap 'stop "$qtractor_pid"; stop "$jackd_pid"; rm -rf "$work"' EXIT
mkdir "$work/lv2" "$work/home"
ln -s "$build/dorv.lv2" "$work/lv2/dorv.lv2"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="dorv-qtractor-test-$$" LV2_PATH="$work/lv2"
export KIT_PRESETS="$work/presets"
jack_start "$work/jackd.log" || fail "no JACK server"

case "$format" in
    clap) plugin="<plugin type=\"CLAP\"><filename>$build/dorv.clap</filename>" ;;
    lv2) plugin="<plugin type=\"LV2\"><filename>https://tolvo.audio/dorv</filename>" ;;
    *) echo "usage: qtractor_test.sh clap|lv2 BUILD_DIR STAND_IN.so" >&2; exit 2 ;;
esac
cat >"$work/dorv.qtr" <<SESSION
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="dorv">
 <properties><directory>$work</directory><sample-rate>48000</sample-rate><tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat><beats-per-bar>4</beats-per-bar><beat-divisor>2</beat-divisor>
 </properties>
 <devices><audio-engine>
  <audio-bus name="Master" mode="duplex"><monitor>0</monitor><channels>2</channels>
   <auto-connect>0</auto-connect></audio-bus>
 </audio-engine></devices>
 <tracks>
  <track name="Drums" type="audio">
   <properties><input-bus>Master</input-bus><output-bus>Master</output-bus></properties>
   <state><mute>0</mute><solo>0</solo><record>0</record><monitor>1</monitor><gain>1</gain>
    <panning>0</panning></state>
   <plugins>$plugin<index>0</index><label>Dorv</label><activated>1</activated>
    <configs/><params/></plugin></plugins>
   <clips/>
  </track>
 </tracks>
</session>
SESSION

LD_PRELOAD="$stand_in" qtractor "$work/dorv.qtr" >"$work/qtractor.log" 2>&1 &
qtractor_pid=$!

# wait_for WHAT COMMAND...: up to 20 s for COMMAND to print something; prints it.
wait_for() {
    local what=$1 found=""
    shift
    for _ in $(seq 200); do
        found=$("$@" 2>/dev/null || true)
        [ -n "$found" ] && { echo "$found"; return 0; }
        kill -0 "$qtractor_pid" 2>/dev/null || fail "Qtractor ended while waiting for $what"
        sleep 0.1
    done
    xwininfo -root -tree 2>/dev/null | grep -F '("' >&2 || true
    fail "no $what after 20 s"
}
windows() { xwininfo -root -tree | awk "$1"; }
wait_for "session window" windows '/"qtractor" "Qtractor"/ && /dorv/ {print $1; exit}' >/dev/null
sleep 1  # the session's plug-ins are in place once the window is shown and idle
kill -0 "$qtractor_pid" 2>/dev/null || fail "Qtractor crashed inserting Dorv"

# The plug-in's entry in the track's list (the session window at its
# default place and size): a double-click opens the plug-in's own editor.
xdotool mousemove 175 180 click --repeat 2 --delay 80 1
editor=$(wait_for "editor window" windows '/"Dorv - Drums — Qtractor"/ {found=1; next}
    found && /"KitEditor"/ {print $1; exit}')
[ "$(xwininfo -id "$editor" | awk '/Map State:/ {print $3}')" = IsViewable ] ||
    fail "the editor is not shown"

# Play (the transport bar's button): JACK's transport rolls on.
xdotool mousemove 240 77 click 1
frame() { timeout -k 1 0.5 stdbuf -oL jack_showtime 2>/dev/null | awk '/state: Rolling/ {print $3; exit}' || true; }
first=$(wait_for "rolling transport" frame)
sleep 1
second=$(frame)
[ -n "$second" ] && [ "$second" -gt "$first" ] || fail "the transport does not roll ($first, $second)"
kill -0 "$qtractor_pid" 2>/dev/null || fail "Qtractor ended while playing"

kill -TERM "$qtractor_pid"
for _ in $(seq 100); do
    kill -0 "$qtractor_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$qtractor_pid" 2>/dev/null && fail "Qtractor did not close within 10 s"
status=0
wait "$qtractor_pid" || status=$?
qtractor_pid=""
[ "$status" -lt 128 ] || [ "$status" = 143 ] || fail "Qtractor closed with status $status"
echo "PASS ($format)"
