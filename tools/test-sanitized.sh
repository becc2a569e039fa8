#!/usr/bin/env bash
# Builds the viewer and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report aborts) and runs the whole suite.
# LeakSanitizer stays on, so a block or object the viewer forgets fails its
# test. Usage: tools/test-sanitized.sh [build folder] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-sanitized}"
shift || true
jobs="${JOBS:-$(nproc)}"

# Benchmarks measure nothing useful under the sanitizers; leave them out.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOCULVIEW_SANITIZE=ON -DOCULVIEW_BENCHMARKS=OFF
cmake --build "$build" -j "$jobs"

# halt_on_error keeps the first report the one that fails the test;
# print_stacktrace makes an undefined-behaviour report say where it came from.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}"
# A sanitized run is slower; give each test more time than the plain suite.
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 "$@"
