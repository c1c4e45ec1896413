#!/usr/bin/env bash
# Builds the plug-in and starts the Standalone app attached to a simulated unit (serial 258) unless
# TARNEL_SIMULATED_UNITS says otherwise: a list of serials such as 258,1234, or empty for real units.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
export CCACHE_SLOPPINESS=time_macros
cmake -S . -B build -G Ninja -DTARNEL_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)" --target KVTarnel_Standalone
export TARNEL_SIMULATED_UNITS="${TARNEL_SIMULATED_UNITS-258}"
exec "build/KVTarnel_artefacts/RelWithDebInfo/Standalone/KV Tarnel"
