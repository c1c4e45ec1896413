#!/usr/bin/env bash
# Builds from scratch and runs the whole test suite through ctest.
#   tools/test.sh          the release build, with the plug-in formats and the host-level tests
#   tools/test.sh asan     the suite under AddressSanitizer + UndefinedBehaviorSanitizer (clang), with
#                          the plug-in formats loaded by the tests' own host
#   tools/test.sh tsan     the suite under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh

variant="${1:-release}"
jobs="$(nproc)"
export CCACHE_SLOPPINESS=time_macros
# Line tables only: enough for stack traces and sanitizer reports, and the build takes about
# half the time on a small machine.
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
case "$variant" in
    release) dir=build ;;
    asan) dir=build-asan
          args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARNEL_ASAN=ON -DTARNEL_FUZZ=ON) ;;
    tsan) dir=build-tsan
          args+=(-DTARNEL_TSAN=ON -DTARNEL_BUILD_PLUGIN=OFF) ;;
    *) echo "unknown variant: $variant" >&2; exit 2 ;;
esac

rm -rf "$dir"
cmake -S . -B "$dir" "${args[@]}"
cmake --build "$dir" -j "$jobs"

# The window tests open real windows: they get a private Xvfb on a display number the server picks
# itself (so two runs never share one), stopped when this script ends. Every other test stays headless.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export TARNEL_TEST_DISPLAY=":$(head -n 1 "$display_file")"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp"
cd "$dir"
ctest --output-on-failure -j "$jobs"
