#!/bin/bash
# Builds the quote-book benchmark (64-bit, Release) and runs it under Wine.
#   bench/run-books.sh [build folder] [quote counts...]
# The build folder defaults to build/books; its wine-run.sh gives the run that
# folder's private Wine prefix.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/books}
shift || true
cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target books_bench
"$build/wine-run.sh" "$build/bench/books_bench.exe" "$@"
