#!/usr/bin/env bash
# The Standalone app as a user starts it, on an X display of its own with a simulated unit:
# - it shows one window holding the editor at its default size;
# - with its default audio settings it attaches to the unit: the menu bar's USB symbol turns
#   steadily blue (it blinks while a unit is there but not attached), and the unit's meters move;
# - with "jack", on a JACK server of the test's own that its saved audio settings choose (as its
#   audio settings dialog stores them), it runs as a JACK client under the product's name with its
#   ports wired to the server's;
# - a close request, as a window manager sends it, ends it with status 0 and no error output.
#   standalone_app.sh <app> <close_request helper> [jack]
set -euo pipefail
export LC_ALL=C
app="$1"
close_request="$2"
audio="${3:-default}"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A home of its own (no settings of an earlier run, none left behind) and an X server of its own:
# on a shared display another test's window could cover the one looked at.
work="$(mktemp -d)"
# The simulated unit's owner is marked in the runtime folder: one of the run's own (mktemp makes it
# 0700), so a run beside it, or the user's session, never finds the unit taken.
export XDG_RUNTIME_DIR="$work"
app_pid=""
atoms_pid=""
xvfb_pid=""
jack_pid=""
. "$(dirname "$0")/own_servers.sh"
cleanup() {
    stop_processes $app_pid $atoms_pid $xvfb_pid $jack_pid
    rm -rf "$work"
}
trap cleanup EXIT

start_own_display
if [ "$audio" = jack ]; then
    start_own_jack
    mkdir -p "$work/.config"
    cat >"$work/.config/KV Tarnel.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
SETTINGS
fi

# What a window manager would have put on the display before the app starts.
mkfifo "$work/atoms"
"$close_request" --hold >"$work/atoms" &
atoms_pid=$!
read -r -t 10 ready <"$work/atoms" || true
[ "${ready:-}" = ready ] || fail "could not name the window manager's atoms on the display"

HOME="$work" TARNEL_SIMULATED_UNITS=258 "$app" >"$work/out" 2>"$work/err" &
app_pid=$!

window=""
for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || fail "the app ended at start: $(cat "$work/err")"
    window="$(xdotool search --onlyvisible --name '^KV Tarnel$' 2>/dev/null | head -n 1)" || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"

# The app's frame around the editor: 4-pixel borders, its title bar and the 30-pixel notice that
# the input is muted; inside them the editor at its default 825 x 596.
xwininfo -id "$window" >"$work/geometry"
width="$(awk '/^  Width:/ { print $2 }' "$work/geometry")"
height="$(awk '/^  Height:/ { print $2 }' "$work/geometry")"
x="$(awk '/Absolute upper-left X:/ { print $4 }' "$work/geometry")"
y="$(awk '/Absolute upper-left Y:/ { print $4 }' "$work/geometry")"
[ "$width" -eq $((825 + 8)) ] && [ "$height" -eq $((596 + 64)) ] ||
    fail "window is ${width} x ${height}, not the editor's 825 x 596 in the app's frame"

if [ "$audio" = jack ]; then
    # The app's client: two inputs and two outputs, each wired to the server's port of its number.
    for _ in $(seq 100); do
        jack_lsp -s "$jack_server" -c >"$work/ports" 2>/dev/null || true
        grep -q '^KV Tarnel:out_2$' "$work/ports" && break
        sleep 0.1
    done
    for wire in "out_1 system:playback_1" "out_2 system:playback_2" "in_1 system:capture_1" "in_2 system:capture_2"; do
        read -r port peer <<<"$wire"
        awk -v port="KV Tarnel:$port" -v peer="$peer" '
            /^[^ ]/ { current = $0 }
            /^ / { sub(/^ +/, ""); if (current == port && $0 == peer) found = 1 }
            END { exit !found }' "$work/ports" ||
            fail "the app's JACK port $port is missing or not wired to $peer: $(cat "$work/ports")"
    done
else
    # The USB symbol sits at the menu bar's right end: blue in each of five looks over a second and
    # a half means attached, not blinking. Give the unit a few seconds to attach first.
    usb_is_blue() {
        import -window root -crop "24x16+$((x + width - 30))+$((y + 60))" "$work/usb.png" 2>/dev/null &&
            convert "$work/usb.png" -fill black +opaque '#0092FF' -fill white -opaque '#0092FF' \
                -format '%[fx:mean>0]' info: | grep -q 1
    }
    for _ in $(seq 50); do
        usb_is_blue && break
        sleep 0.1
    done
    for look in 1 2 3 4 5; do
        usb_is_blue || fail "the USB symbol is not steadily blue (look $look): the unit did not attach"
        sleep 0.3
    done

    # The unit's meters move: the level and gain-reduction meters and the history graph between
    # them, in two looks a second apart.
    meters="350x180+$((x + 250))+$((y + 265))"
    import -window root -crop "$meters" "$work/meters1.png"
    sleep 1
    import -window root -crop "$meters" "$work/meters2.png"
    changed="$(compare -metric AE "$work/meters1.png" "$work/meters2.png" null: 2>&1 || true)"
    [ "${changed%% *}" -gt 1000 ] 2>/dev/null || fail "the meters stand still: ${changed} pixels changed in a second"
fi

"$close_request" "$window" || fail "the close request could not be sent"
status=""
for _ in $(seq 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        status=0
        wait "$app_pid" || status=$?
        app_pid=""
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "the app did not quit within 10 s of the close request"
[ "$status" -eq 0 ] || fail "the app ended with status $status"
[ ! -s "$work/err" ] || fail "the app wrote errors: $(cat "$work/err")"
echo "Standalone app ($audio audio): OK"
