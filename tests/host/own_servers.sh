# Sourced by the scripted host tests: servers of the test's own, so tests running side by side
# never meet on a display or a JACK server, and none is left running. The caller provides `fail`
# and `$work` (a folder of its own) and stops the servers by the pids these set.

# An X server on a display number it picks itself (no fixed number two runs could share); sets
# DISPLAY and xvfb_pid.
start_own_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n 1 "$work/display")"
}

# A JACK server on the dummy driver under a name of its own, made every client's default; sets
# jack_server and jack_pid.
start_own_jack() {
    jack_server="tarnel-test-$$"
    jackd -r -n "$jack_server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    export JACK_DEFAULT_SERVER="$jack_server" JACK_NO_START_SERVER=1
    jack_wait -s "$jack_server" -w -t 10 >/dev/null 2>&1 || fail "jackd did not start: $(cat "$work/jackd.log")"
}

# Ends the given processes, each of them waited for.
stop_processes() {
    for pid in "$@"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
