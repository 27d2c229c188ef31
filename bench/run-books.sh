#!/bin/bash
# Builds the quote-book benchmark (64-bit, Release) and runs it under Wine.
#   bench/run-books.sh [build folder] [quote counts...]
# The build folder defaults to build/books; the run gets that folder's private Wine
# prefix (made on the first run) and home.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(realpath -m "${1:-$bench_repo/build/books}")  # Wine wants absolute paths
shift || true
bench_build "$build" books_bench
bench_run "$build" "$build/bench/books_bench.exe" "$@"
