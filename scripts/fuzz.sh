#!/bin/bash
# Native sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# of the code that reads outside input: builds it in build/native, runs the unit
# tests of these parts under the sanitizers, then runs every fuzz target for a
# bounded time, several at once. Any finding fails the run; its reproducer is
# left in build/native/findings/.
#
#   scripts/fuzz.sh                      30 s per target, targets across all cores
#   FUZZ_SECONDS=600 FUZZ_JOBS=4 scripts/fuzz.sh
#   FUZZ_TARGETS="fuzz_export fuzz_text" scripts/fuzz.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/native"
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-$(nproc)}

cmake -S "$top/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

# A small quarantine: the readers allocate large buffers on every run, and the
# default quarantine (256 MB) makes each run fault in fresh pages.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== unit tests under the sanitizers"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

targets=${FUZZ_TARGETS:-$(cat "$build/fuzz_targets.txt")}
mkdir -p "$build/findings" "$build/logs" "$build/corpus"

# One target: new inputs go to the build folder's corpus, the seeds in the repo
# stay as they are; a crash, leak, timeout or broken property leaves its input
# in findings/ and a non-zero status.
run_target() {
  local t=$1 max_len=8192
  [ "$t" = fuzz_collection ] && max_len=16384
  mkdir -p "$build/corpus/$t"
  local seeds=() dict=()
  [ -d "$top/fuzz/corpus/$t" ] && seeds=("$top/fuzz/corpus/$t")
  [ -f "$top/fuzz/$t.dict" ] && dict=(-dict="$top/fuzz/$t.dict")
  "$build/$t" "$build/corpus/$t" "${seeds[@]}" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=$max_len \
    -artifact_prefix="$build/findings/$t-" -print_final_stats=1 \
    >"$build/logs/$t.log" 2>&1
}

echo "== fuzzing: $seconds s per target, $jobs at a time"
statuses="$build/logs/status"
rm -f "$statuses"
export -f run_target
export build top seconds statuses
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c \
  'if run_target "$1"; then echo "$1 ok" >>"$statuses"; else echo "$1 FAILED" >>"$statuses"; fi' _ {}

failed=()
for t in $targets; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || true)
  if grep -qx "$t ok" "$statuses" 2>/dev/null; then
    printf '  %-20s ok      %s runs\n' "$t" "${runs:-?}"
  else
    printf '  %-20s FAILED  (log: %s)\n' "$t" "$build/logs/$t.log"
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "== $t"
    tail -n 40 "$build/logs/$t.log"
  done
  echo "reproducers in $build/findings/; rerun one with: $build/<target> <file>" >&2
  exit 1
fi
echo "== no findings"
