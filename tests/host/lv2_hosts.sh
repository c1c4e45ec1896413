#!/usr/bin/env bash
# Debian's own LV2 tools against the built bundle, as a user's host would use it:
# - lilv's lv2info reads the bundle: name, audio ports, control message ports;
# - jalv runs the plug-in on JACK's dummy driver with a simulated unit for a few seconds and
#   exits cleanly;
# - jalv's GTK host (on an X display of the test's own, with the plug-in's window) hears a value
#   for each of the 62 parameters, and it is the default the bundle declares: a host's generic
#   controls show the plug-in's real values from the start.
#   lv2_hosts.sh <bundle folder> <plug-in URI>
set -euo pipefail
export LC_ALL=C
bundle="$1"
uri="$2"
export LV2_PATH
LV2_PATH="$(dirname "$bundle")"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work="$(mktemp -d)"
# The simulated unit's owner is marked in the runtime folder: one of the run's own (mktemp makes it
# 0700), so a run beside it, or the user's session, never finds the unit taken.
export XDG_RUNTIME_DIR="$work"
jack_pid=""
xvfb_pid=""
gtk_pid=""
. "$(dirname "$0")/own_servers.sh"
cleanup() {
    stop_processes $gtk_pid $jack_pid $xvfb_pid
    rm -rf "$work"
}
trap cleanup EXIT

lv2info "$uri" >"$work/info" 2>&1 || fail "lv2info does not find $uri: $(cat "$work/info")"
grep -q "Name:[[:space:]]*KV Tarnel$" "$work/info" || fail "lv2info shows another name"
[ "$(grep -c 'lv2core#AudioPort' "$work/info")" -eq 4 ] || fail "lv2info does not show 2 audio inputs and 2 outputs"
[ "$(grep -c 'atom#AtomPort' "$work/info")" -eq 2 ] || fail "lv2info does not show the two control message ports"

# A JACK server and an X display of the test's own, so parallel runs never meet. The framework's
# plug-in message thread connects to the display even with no window open.
start_own_jack
start_own_display

no_errors() {
    if grep -i -E 'error|assert|segmentation|sanitizer' "$1"; then
        fail "$2 reported an error"
    fi
}

status=0
(sleep 3; echo controls; sleep 1) |
    TARNEL_SIMULATED_UNITS=258 timeout 60 jalv -x -n "$jack_server-console" "$uri" >"$work/jalv.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "jalv ended with status $status: $(cat "$work/jalv.out")"
no_errors "$work/jalv.out" jalv
[ "$(grep -c -E '[[:alnum:]_]+ = [-+.0-9eE]+$' "$work/jalv.out")" -eq 62 ] || fail "jalv does not list 62 parameters"

TARNEL_SIMULATED_UNITS=258 stdbuf -oL jalv.gtk3 -d -n "$jack_server-gtk" "$uri" >"$work/gtk.out" 2>"$work/gtk.err" &
gtk_pid=$!
# Up to 30 s for a loaded machine; a second more once every value has arrived.
for _ in $(seq 300); do
    [ "$(grep -c 'a patch:Set' "$work/gtk.out")" -ge 62 ] && break
    sleep 0.1
done
sleep 1
kill -INT "$gtk_pid" 2>/dev/null || true
status=0
wait "$gtk_pid" || status=$?
gtk_pid=""
[ "$status" -eq 0 ] || fail "jalv.gtk3 ended with status $status: $(tail -20 "$work/gtk.err")"
no_errors "$work/gtk.err" jalv.gtk3

# Every value the plug-in announced last, by parameter, against the bundle's declared defaults.
awk -v prefix="$uri:" '
    /patch:property/ { name = $2; gsub(/[<>]/, "", name); sub(prefix, "", name) }
    /patch:value/ && name != "" { value = $2; gsub(/"|\^\^xsd:float/, "", value); last[name] = value; name = "" }
    END { for (n in last) print n, last[n] }' "$work/gtk.out" | sort >"$work/announced"
awk '/^plug:/ { name = $1; sub(/^plug:/, "", name) }
     /a lv2:Parameter/ { param = name }
     /lv2:default/ && param != "" { print param, $2; param = "" }' "$bundle/dsp.ttl" | sort >"$work/declared"
[ "$(wc -l <"$work/declared")" -eq 62 ] || fail "the bundle declares $(wc -l <"$work/declared") parameters, not 62"
[ "$(wc -l <"$work/announced")" -eq 62 ] || fail "the host heard values for $(wc -l <"$work/announced") parameters, not 62"
join "$work/announced" "$work/declared" | awk '
    { d = $2 - $3; if (d < 0) d = -d; if (d > 1e-5) { print $1 ": host heard " $2 ", declared " $3; bad = 1 } n++ }
    END { exit (bad || n != 62) }' || fail "the host heard values other than the declared defaults"
echo "lv2info, jalv and jalv.gtk3: OK"
