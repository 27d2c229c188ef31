# Shared by the bench/run-*.sh scripts (sourced): the Release build of the
# benchmark targets, the build folder's private Wine prefix and home, and a run
# under Wine with the machine's load beside it (the clock times depend on it).
bench_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# bench_build FOLDER TARGET...: configures FOLDER (64-bit, Release) and builds the
# targets; sets up FOLDER's Wine prefix and opens its Wine session, as the tests'
# fixture does (the benchmark's first run then starts no Wine background programs),
# ended again when the script exits.
bench_build() {
  local build=$1
  shift
  cmake -S "$bench_repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$bench_repo/cmake/toolchain-mingw64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j4 --target wine_session "$@"
  bench_wine_root="$build/wine"
  "$bench_repo/scripts/wine-fixture.sh" setup "$bench_wine_root" "$build/wine_session.exe"
  trap '"$bench_repo/scripts/wine-fixture.sh" cleanup "$bench_wine_root"' EXIT
}

# bench_run FOLDER PROGRAM ARGS...: runs PROGRAM under FOLDER's Wine.
bench_run() {
  local build=$1
  shift
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build/wine-run.sh" "$@"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
}
