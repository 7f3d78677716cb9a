# Sourced by the tests that run a private JACK server (dummy back end, 48 kHz,
# 256-frame periods) under the name JACK_DEFAULT_SERVER gives. A machine runs
# only a few JACK servers at once (other tests, other users' sessions): while
# jackd says there are too many, it is started again, for up to 60 s.
#
#   jack_start LOG   starts it, its output in LOG; leaves its PID in jackd_pid
#                    (for the caller's EXIT trap to stop); returns non-zero
#                    with the reason on stderr when it does not come up.
#   stop PID         ends one process the test started (the server among them)
#                    and waits for it; nothing for an empty PID.
jackd_pid=""
stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
jack_start() {
    local log=$1 end=$((SECONDS + 60)) _
    while :; do
        jackd --no-realtime -d dummy -r 48000 -p 256 >"$log" 2>&1 &
        jackd_pid=$!
        # A client that asks too early can be turned away while the server
        # starts: ask again, for up to 60 s on a busy machine.
        for _ in $(seq 300); do
            timeout -k 1 5 jack_wait --check 2>/dev/null | grep -q '^running' && return 0
            kill -0 "$jackd_pid" 2>/dev/null || break
            sleep 0.2
        done
        if kill -0 "$jackd_pid" 2>/dev/null; then
            echo "the JACK server did not answer within 60 s" >&2
            return 1
        fi
        wait "$jackd_pid" 2>/dev/null || true
        jackd_pid=""
        if ! grep -q 'Too many servers' "$log"; then
            cat "$log" >&2
            echo "the JACK server ended" >&2
            return 1
        fi
        if [ "$SECONDS" -ge "$end" ]; then
            echo "JACK had too many servers running for 60 s" >&2
            return 1
        fi
        sleep 1
    done
}
