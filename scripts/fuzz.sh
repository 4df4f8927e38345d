#!/usr/bin/env bash
# Builds the libFuzzer targets of test/fuzz with clang (ASan, UBSan, libFuzzer)
# and runs each for a bounded time from its committed seed corpus.
#   SORVIK_FUZZ_SECONDS  seconds per target (default 60)
#   SORVIK_FUZZ_TARGETS  space-separated target names (default: all)
# New inputs go to build/fuzz/corpus/<target>, never into the committed seeds;
# a crashing input is saved in build/fuzz/artifacts/ and fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${SORVIK_FUZZ_SECONDS:-60}"
jobs="${SORVIK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="$root/build/fuzz"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

cmake -S "$root" -B "$build" -DSORVIK_FUZZ=ON -DCMAKE_CXX_COMPILER="${SORVIK_FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$jobs"

targets="${SORVIK_FUZZ_TARGETS:-$(cd test/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')}"
mkdir -p "$build/artifacts"
status=0
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  if [ -d "test/fuzz/corpus/$target" ]; then
    cp -n "test/fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== $target: ${seconds}s"
  log="$build/$target.log"
  if "$build/test/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" "$corpus" >"$log" 2>&1; then
    runs="$(grep -o 'Done [0-9]* runs' "$log" | tail -1 || true)"
    echo "   ok: ${runs:-no run count}, corpus $(ls "$corpus" | wc -l) inputs"
  else
    status=1
    echo "   FAILED: see $log and $build/artifacts/"
    tail -40 "$log"
  fi
done
exit "$status"
