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
# half the time on a small machine. The release build is optimised as the shipped one is; the
# sanitizer builds keep -O2.
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
flags() { args+=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=$1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$1 -g1 -DNDEBUG"); }
case "$variant" in
    release) dir=build
             flags -O3 ;;
    asan) dir=build-asan
          flags -O2
          args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARNEL_ASAN=ON -DTARNEL_FUZZ=ON) ;;
    tsan) dir=build-tsan
          flags -O2
          args+=(-DTARNEL_TSAN=ON -DTARNEL_BUILD_PLUGIN=OFF) ;;
    *) echo "unknown variant: $variant" >&2; exit 2 ;;
esac

rm -rf "$dir"
cmake -S . -B "$dir" "${args[@]}"
cmake --build "$dir" -j "$jobs"

# The window tests start X servers (and the host tests JACK servers) of their own, each on a
# display number or name no other run shares, and stop them when they end; every other test stays
# headless.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp"
cd "$dir"
ctest --output-on-failure -j "$jobs"
