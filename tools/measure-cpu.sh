#!/usr/bin/env bash
# Prints what the Standalone app costs with its window open and a simulated unit playing: the
# percentage of one core that the whole process used (user + system time from /proc) over a
# measuring time, after it has settled. It runs on an X server and in a home of its own, so no
# saved settings are read and none are left behind.
#   tools/measure-cpu.sh [--scale PERCENT] [--snapshots] [--no-unit] [--seconds N] [--settle N] [--app PATH]
#     --scale 50..100   the editor's scale (default: the app's own, 75)
#     --snapshots       opens the snapshot bar with a click on "Snapshot:", as a user would
#     --no-unit         no simulated unit
#     --screenshot FILE saves what the display shows at the end
#     --perf FILE       records a call-graph profile of the app over the measuring time (perf record,
#                       DWARF call graphs; read it with perf report -i FILE)
# Build the app first (cmake --build build --target KVTarnel_Standalone).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

app="build/KVTarnel_artefacts/RelWithDebInfo/Standalone/KV Tarnel"
scale=""
snapshots=0
units=258
seconds=10
settle=4
screenshot=""
profile=""

while [ $# -gt 0 ]; do
    case "$1" in
        --scale) scale="$2"; shift 2 ;;
        --snapshots) snapshots=1; shift ;;
        --no-unit) units=""; shift ;;
        --seconds) seconds="$2"; shift 2 ;;
        --settle) settle="$2"; shift 2 ;;
        --app) app="$2"; shift 2 ;;
        --screenshot) screenshot="$2"; shift 2 ;;
        --perf) profile="$2"; shift 2 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

[ -x "$app" ] || { echo "no app at $app" >&2; exit 1; }

work="$(mktemp -d)"
app_pid=""
xvfb_pid=""
cleanup() {
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# A scale is handed to the app as the state it restores at start: the oldest state form (an XML
# chunk in the framework's binary wrapper), stored the way the app stores its state.
if [ -n "$scale" ]; then
    mkdir -p "$work/.config"
    python3 - "$scale" >"$work/.config/KV Tarnel.settings" <<'PY'
import struct, sys
text = '<KV_TARNEL SCALE_FACTOR="%s" VIEW_TYPE="4"/>' % (int(sys.argv[1]) / 100.0)
data = struct.pack('<II', 0x21324356, len(text) + 1) + text.encode() + b'\0'
# The framework's own base-64: its alphabet, the bits taken from the lowest of each byte up.
table = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
bits = int.from_bytes(data, 'little')
encoded = ''.join(table[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))
print('<?xml version="1.0" encoding="UTF-8"?>')
print('<PROPERTIES><VALUE name="filterState" val="%d.%s"/></PROPERTIES>' % (len(data), encoded))
PY
fi

# A runtime folder of its own too: a simulated unit is owned machine-wide through a lock file
# there, and another app running at the same time must not hold it.
mkdir -m 700 "$work/run"
HOME="$work" XDG_RUNTIME_DIR="$work/run" TARNEL_SIMULATED_UNITS="$units" "$app" >"$work/out" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --name "KV Tarnel" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the app showed no window" >&2; exit 1; }

if [ "$snapshots" -eq 1 ]; then
    # The "Snapshot:" label, left of the middle of the menu bar at the editor's top; the editor
    # (1100 x 795 units at 100 %) fills the bottom of the app's window.
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    percent="${scale:-75}"
    x=$(((WIDTH - 11 * percent) / 2 + 456 * percent / 100))
    y=$((HEIGHT - 795 * percent / 100 + 12 * percent / 100))
    xdotool mousemove --window "$window" "$x" "$y" click 1
    xdotool mousemove --window "$window" 1 1
fi

sleep "$settle"

# The name in field 2 holds a space; utime and stime are fields 14 and 15.
ticks() { sed 's/.*) //' "/proc/$app_pid/stat" | awk '{ print $12 + $13 }'; }
hz="$(getconf CLK_TCK)"
before="$(ticks)"
if [ -n "$profile" ]; then
    perf record --call-graph dwarf,16384 -F 999 -q -o "$profile" -p "$app_pid" -- sleep "$seconds" >/dev/null 2>&1
else
    sleep "$seconds"
fi
after="$(ticks)"

if [ -n "$screenshot" ]; then
    import -window root "$screenshot"
fi

eval "$(xdotool getwindowgeometry --shell "$window")"
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v w="$WIDTH" -v h="$HEIGHT" \
    'BEGIN { printf "%.1f %% of one core (%d ticks in %d s), window %dx%d\n", 100 * t / (hz * s), t, s, w, h }'
