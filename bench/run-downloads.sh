#!/bin/bash
# Builds the update-download benchmark (64-bit) and runs it under Wine.
#   bench/run-downloads.sh [build folder] [time limit ms]
# The build folder defaults to build/downloads; the run gets that folder's private
# Wine prefix (made on the first run) and home.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build/downloads}")  # Wine wants absolute paths
shift || true
cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target download_bench
root="$build/wine"
"$repo/scripts/wine-fixture.sh" setup "$root"
trap '"$repo/scripts/wine-fixture.sh" cleanup "$root"' EXIT
"$build/wine-run.sh" "$build/bench/download_bench.exe" "$@"
