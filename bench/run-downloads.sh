#!/bin/bash
# Builds the update-download benchmark (64-bit) and runs it under Wine.
#   bench/run-downloads.sh [build folder] [time limit ms]
# The build folder defaults to build/x64; its wine-run.sh gives the run that
# folder's private Wine prefix.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/x64}
shift || true
cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" >/dev/null
cmake --build "$build" -j4 --target download_bench
"$build/wine-run.sh" "$build/bench/download_bench.exe" "$@"
