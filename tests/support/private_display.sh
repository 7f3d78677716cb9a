#!/usr/bin/env bash
# Runs a command on an X server of its own: private_display.sh COMMAND [ARGS...]
#
# Tests that move the pointer and press keys through the X server (XTEST) need
# a screen no other test maps a window on, or a window mapped on top of theirs
# takes the clicks. Xvfb picks a free display number itself (-displayfd), so
# any number of these run side by side. The command's status is the result.
# DORV_SCREEN sets the screen (WIDTHxHEIGHTxDEPTH, 2560x1600x24 unless set).
set -uo pipefail

# Listing a test program's tests needs no display.
for arg in "$@"; do
    [ "$arg" = --gtest_list_tests ] && exec "$@"
done

fifo=$(mktemp -u "${TMPDIR:-/tmp}/private-display.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${DORV_SCREEN:-2560x1600x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fifo"' EXIT
read -r -t 20 number <"$fifo" || { echo "private_display.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$number" "$@"
