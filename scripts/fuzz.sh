#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build-fuzz/) and runs each for a bounded time on
# its committed seed corpus. New inputs go to a scratch folder, not into the repository.
# Usage: scripts/fuzz.sh [seconds per harness, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDRANE_FUZZ=ON > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target veldrane_fuzz_image veldrane_fuzz_model
source scripts/virtual-display.sh

# Decoders may ask for huge buffers for a forged size: a refused allocation is not a finding.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; [ -z "${virtual_display_pid:-}" ] || kill "$virtual_display_pid" 2>/dev/null || true' EXIT
for harness in image model; do
  mkdir -p "$scratch/$harness"
  findings="build-fuzz/findings/$harness"
  rm -rf "$findings"
  mkdir -p "$findings"
  echo "Fuzzing ${harness} loading for ${seconds} s"
  # In a child process, so that inputs the importer or decoder itself cannot survive (out of
  # memory, too slow, or a crash whose innermost frame is inside Assimp or FreeImage) are kept
  # and skipped; any other finding (a sanitizer report in our code, a GL error) fails the run.
  "build-fuzz/tests/veldrane_fuzz_${harness}" -fork=1 -ignore_ooms=1 -ignore_timeouts=1 -ignore_crashes=1 \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$scratch/$harness" "tests/fuzz/corpus/${harness}s" 2>&1 \
    | grep -E '^(INFO: fuzzed|INFO: exiting)' || true
  skipped=$(find "$findings" -name 'oom-*' -o -name 'timeout-*' | wc -l)
  library_crashes=0
  faults=0
  for finding in $(find "$findings" -type f ! -name 'oom-*' ! -name 'timeout-*'); do
    innermost=$("build-fuzz/tests/veldrane_fuzz_${harness}" "$finding" 2>&1 | grep -m1 -E '^ +#0 ' || true)
    if echo "$innermost" | grep -q -E 'libassimp|libfreeimage'; then
      library_crashes=$((library_crashes + 1))
    else
      faults=$((faults + 1))
      echo "fault: $finding: $innermost"
    fi
  done
  echo "${harness}: ${faults} fault(s) in our code; skipped: ${skipped} for memory or time," \
    "${library_crashes} crash(es) inside the decoding library (inputs in $findings)"
  [ "$faults" -eq 0 ] || exit 1
done
