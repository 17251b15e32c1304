#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, checks the formatting and runs
# clang-tidy (scripts/check-code.sh), and runs every test (on a private virtual display when
# none is set): the CTest suite; the same suite in the AddressSanitizer and UndefinedBehaviorSanitizer
# build (build-sanitize/); a leak-checked short run of the scene; each libFuzzer harness for
# a fixed number of inputs from a fixed seed (scripts/fuzz.sh); a short soak of the scene
# (scripts/soak.sh); the GL tests, the picture tests and a short soak on a second OpenGL
# implementation, zink (scripts/zink.sh).
# Usage: scripts/test.sh [ctest arguments...]
# VELDRANE_QUICK=1: the CTest suite in build/ only, for a fast check while working.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/test.sh "$@"

echo "== Layers: includes point one way"
scripts/check-layers.sh

# A compiler warning fails the test command's builds (the setting stays in their CMake cache);
# a fresh scripts/setup.sh build only shows warnings.
scripts/setup.sh build -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
echo "== Formatting and clang-tidy"
scripts/check-code.sh build

echo "== Test suite"
# Each GL test claims its share of the cores (tests/CMakeLists.txt), so -j counts cores.
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
[ "${VELDRANE_QUICK:-0}" = 1 ] && exit 0

echo "== Test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/setup.sh build-sanitize -DVELDRANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# The GL driver and the X libraries keep allocations for the process's life; leaks are
# checked on their own below.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" "$@"

echo "== Leak check of a short run of the scene"
scripts/leak-check.sh build-sanitize

echo "== Fuzzing"
scripts/fuzz.sh

echo "== Soak"
scripts/soak.sh 300 build

echo "== GL tests, picture tests and a short soak on zink"
scripts/zink.sh build 224
