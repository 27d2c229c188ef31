#!/bin/bash
# Builds Orvane and its run-time benchmark (64-bit, Release) and runs it under Wine
# on a virtual display of its own: start-up against a bare tray program, pop-up
# latency with 10 and with 1,000,000 quotes, working set after the trim.
#   bench/run-runtime.sh [build folder] [start-up runs] [pop-ups per size]
# The build folder defaults to build/runtime-bench (its own Wine prefix, so a test
# run in another build folder is not disturbed).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/runtime-bench}
shift || true
cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target runtime_bench
root="$build/wine"
"$repo/scripts/wine-fixture.sh" setup "$root"
trap '"$repo/scripts/wine-fixture.sh" cleanup "$root"' EXIT
"$build/wine-run.sh" "$build/bench/runtime_bench.exe" "$build/app/Orvane.exe" \
                     "$build/bench/tray_floor.exe" "$@"
