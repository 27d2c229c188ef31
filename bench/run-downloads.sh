#!/bin/bash
# Builds the update-download benchmark (64-bit) and runs it under Wine.
#   bench/run-downloads.sh [build folder] [time limit ms]
# The build folder defaults to build/downloads; the run gets that folder's private
# Wine prefix (made on the first run) and home.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(realpath -m "${1:-$bench_repo/build/downloads}")  # Wine wants absolute paths
shift || true
bench_build "$build" download_bench
bench_run "$build" "$build/bench/download_bench.exe" "$@"
