#!/usr/bin/env bash
# Builds the module and the native unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the native tests, then the whole JavaScript
# test suite in a Node process that preloads the sanitizer runtimes and loads
# the sanitized module. Any sanitizer report fails the run. The normal build in
# build/Release is left untouched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${SORVIK_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Both the module and Node must use the runtime of the compiler that built the
# module: cmake-js uses the default C++ compiler, so ask it for the libraries.
cxx="${CXX:-c++}"
libasan="$("$cxx" -print-file-name=libasan.so)"
libubsan="$("$cxx" -print-file-name=libubsan.so)"
for lib in "$libasan" "$libubsan"; do
  if [ ! -e "$lib" ]; then
    echo "sanitize: $lib not found (install the compiler's ASan/UBSan runtime)" >&2
    exit 1
  fi
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=86:detect_stack_use_after_return=0:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=87:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-node.supp:print_suppressions=0"

echo "== sanitized module (build/sanitize)"
npx cmake-js compile --CDSANITIZE=ON -O build/sanitize --parallel "$jobs"
binary="$root/build/sanitize/Release/sorvik_native.node"
tools_binary="$root/build/sanitize/Release/sorvik_tools.node"

echo "== sanitized native unit tests (build/sanitize-native)"
# The tests that need a host run the sanitized call-guard test module in a
# Node that preloads the runtimes, through a small wrapper.
mkdir -p build/sanitize-native
node_wrapper="$root/build/sanitize-native/node-sanitized"
printf '#!/bin/sh\nLD_PRELOAD="%s %s" exec "%s" "$@"\n' "$libasan" "$libubsan" "$(command -v node)" >"$node_wrapper"
chmod +x "$node_wrapper"
node_api_includes="$(node -p "require('node-api-headers').include_dir + ';' + require('path').dirname(require.resolve('node-addon-api/package.json'))")"
cmake -S "$root" -B build/sanitize-native -DSORVIK_NATIVE_TESTS=ON -DSANITIZE=ON \
  -DSORVIK_NODE_EXECUTABLE="$node_wrapper" -DSORVIK_NODE_API_INCLUDE_DIRS="$node_api_includes"
cmake --build build/sanitize-native --parallel "$jobs"
ctest --test-dir build/sanitize-native --output-on-failure --parallel "$jobs"

echo "== JavaScript tests against the sanitized module"
# Node itself is not instrumented: the runtimes are preloaded so that they are
# in place before the module is loaded. Both binaries are the sanitized ones:
# the module and the package's tools (error rates, alignment, distances).
# Child processes started by the tests inherit this environment, so they run
# sanitized too.
sanitized_tests() {
  LD_PRELOAD="$libasan $libubsan" SORVIK_NATIVE_BINARY="$binary" SORVIK_TOOLS_BINARY="$tools_binary" \
    SORVIK_SANITIZED=1 node --test --test-reporter=./scripts/test-reporter.js "$@"
}
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
set +e
sanitized_tests test/js/ 2>&1 | tee "$log"
status="${PIPESTATUS[0]}"
set -e
if [ "$status" -ne 0 ]; then
  # LeakSanitizer's own tracer sometimes crashes while it stops a process's
  # threads at exit ("LeakSanitizer has encountered a fatal error"), on a
  # busy machine more often; that says nothing of the code under test. Only
  # then are the failed files run once more, and each must pass; any other
  # failure, a reported leak among them, ends the run here.
  if ! grep -q 'LeakSanitizer has encountered a fatal error' "$log"; then exit 1; fi
  mapfile -t failed < <(grep -oE '^✖ [^:]+\.test\.js' "$log" | sed 's/^✖ //' | sort -u)
  [ "${#failed[@]}" -gt 0 ] || exit 1
  echo "== once more, after a crash of LeakSanitizer's tracer: ${failed[*]}"
  sanitized_tests "${failed[@]}"
fi
echo "== sanitizer run clean"
