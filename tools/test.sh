#!/usr/bin/env bash
# Builds the viewer and runs every test: the plain suite, the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz
# target for a short time (FUZZ_SECONDS, default 20).
# Usage: tools/test.sh [--plain]   (--plain: the plain suite only)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

if [ "${1:-}" = "--plain" ]; then
  exit 0
fi

tools/test-sanitized.sh build-sanitized
FUZZ_JOBS="${FUZZ_JOBS:-2}" tests/fuzz/run "${FUZZ_SECONDS:-20}"
