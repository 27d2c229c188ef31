#!/bin/bash
# Builds Orvane and its run-time benchmark (64-bit, Release), installs the program
# folder into the build folder and runs the benchmark under Wine on a virtual display
# of its own: start to idle and memory against a bare tray program (also with
# settings files of 100,000 sections and of 100,000 keys in one section), where the
# start-up goes, the first pop-up, pop-up latency with 10 and 1,000,000 quotes and
# with one quote of 100 B to 100 MB.
#   bench/run-runtime.sh [build folder] [start-up runs | books | encodings] [pop-ups per size]
# ("books" measures only the pop-up with 1, 500 and 5,000 books; "encodings" only the
# pop-up from a book of 10 and of 1,000,000 non-ASCII quotes in ANSI, UTF-8, UTF-16.)
# The build folder defaults to build/runtime-bench (its own Wine prefix, so a test
# run in another build folder is not disturbed).
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$(realpath -m "${1:-$bench_repo/build/runtime-bench}")  # Wine wants absolute paths
shift || true
bench_build "$build" runtime_bench orvane_program_folder
rm -rf "$build/program"
cmake --install "$build" --prefix "$build/program" >/dev/null
bench_run "$build" "$build/bench/runtime_bench.exe" "$build/app/Orvane.exe" \
          "$build/bench/tray_floor.exe" "$build/program" "$@"
