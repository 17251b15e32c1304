#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest (on a private virtual
# display when none is set).
# Usage: scripts/test.sh [ctest arguments...]
# VELDRANE_SANITIZE=1: the whole suite runs in the AddressSanitizer and
#   UndefinedBehaviorSanitizer build (build-sanitize/) instead.
# VELDRANE_EXTENDED=1: after the suite, the unit and GL tests run again in the sanitizer
#   build, a short run of the scene is leak-checked, each libFuzzer harness runs for 60
#   seconds (scripts/fuzz.sh) and a short soak of the scene runs (scripts/soak.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

configure_sanitizer_build() {
  scripts/setup.sh build-sanitize -DVELDRANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  # The GL driver and the X libraries keep allocations for the process's life.
  export ASAN_OPTIONS=detect_leaks=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

if [ "${VELDRANE_SANITIZE:-0}" = 1 ]; then
  build_dir=build-sanitize
  configure_sanitizer_build
else
  build_dir=build
  scripts/setup.sh "$build_dir"
fi
source scripts/virtual-display.sh

ctest --test-dir "$build_dir" --output-on-failure -j 2 "$@"

if [ "${VELDRANE_EXTENDED:-0}" = 1 ]; then
  echo "Unit and GL tests in the sanitizer build:"
  configure_sanitizer_build
  for suite in veldrane_unit_tests veldrane_gl_tests; do
    "build-sanitize/tests/$suite" --gtest_brief=1
  done
  echo "Leak check of a short run of the scene (load, five frames, shutdown):"
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=tests/sanitizer/leak-suppressions.txt:print_suppressions=0 \
    build-sanitize/tools/veldrane_capture --size 160x100 --frames 5 > /dev/null
  echo "no leaks"
  scripts/fuzz.sh 60
  scripts/soak.sh 300 build
fi
