#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest (on a private virtual
# display when none is set).
# Usage: scripts/test.sh [ctest arguments...]
# With VELDRANE_SANITIZE=1 the suite runs in the AddressSanitizer and
# UndefinedBehaviorSanitizer build (build-sanitize/) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${VELDRANE_SANITIZE:-0}" = 1 ]; then
  build_dir=build-sanitize
  scripts/setup.sh "$build_dir" -DVELDRANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  # The GL driver and the X libraries keep allocations for the process's life.
  export ASAN_OPTIONS=detect_leaks=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  build_dir=build
  scripts/setup.sh "$build_dir"
fi
source scripts/virtual-display.sh

ctest --test-dir "$build_dir" --output-on-failure -j 2 "$@"
