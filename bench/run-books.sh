#!/bin/bash
# Builds the quote-book benchmark (64-bit, Release) and runs it under Wine.
#   bench/run-books.sh [build folder] [quote counts...]
# The build folder defaults to build/books; the run gets that folder's private Wine
# prefix (made on the first run) and home.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build/books}")  # Wine wants absolute paths
shift || true
cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target books_bench
root="$build/wine"
"$repo/scripts/wine-fixture.sh" setup "$root"
trap '"$repo/scripts/wine-fixture.sh" cleanup "$root"' EXIT
# The machine's load goes with the figures (the clock times depend on it).
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/wine-run.sh" "$build/bench/books_bench.exe" "$@"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
