#!/bin/bash
# Installs what is missing, builds the 64-bit and 32-bit programs, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
./scripts/install-deps.sh

cmake -S . -B build/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DORVANE_WERROR=ON >/dev/null
cmake --build build/x64 -j"$jobs"
# The 32-bit program must build warning-free too; this machine cannot run its tests.
cmake -S . -B build/x86 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake -DORVANE_WERROR=ON \
      -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build/x86 -j"$jobs"

ctest --test-dir build/x64 --output-on-failure -j"$jobs"

if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh
fi
