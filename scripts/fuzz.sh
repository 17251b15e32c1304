#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build-fuzz/) and runs them on their committed corpus.
# Any finding fails the run: a crash or sanitizer report (in our code or inside Assimp or
# FreeImage), an input that runs longer than 20 s, memory past 2 GB, a GL error.
# Usage: scripts/fuzz.sh
#          the check in scripts/test.sh: each harness runs a fixed number of inputs from a fixed
#          seed, so the result does not depend on chance or on the machine's speed.
#        scripts/fuzz.sh --campaign [seconds per harness, default 900] [image|model|model_accessors]
#          a long offline search, at low priority, of the image and model_accessors harnesses or
#          the one named: it goes on past findings and lists every input that crashes, hangs or
#          runs out of memory (kept in build-fuzz/findings/). model_accessors is the model harness
#          with a mutator that also rewrites the numbers of accessors, sources and inputs; it is
#          for campaigns only, since a custom mutator changes what the check draws from its seed.
#          A fault of ours is mended and its input added to the
#          corpus (the check runs the whole corpus); a model on which the importer itself
#          crashes becomes a fixture of the importer helper's tests
#          (tests/fixtures/importer-crashes/), since the program imports in that helper.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/fuzz.sh "$@"
campaign=0
seconds=900
harnesses=(image model)
if [ "${1:-}" = --campaign ]; then
  campaign=1
  harnesses=(image model_accessors)
  seconds=${2:-900}
  [ -z "${3:-}" ] || harnesses=("$3")
fi
# Inputs each harness runs in the check: about 80 s and 25 s on the 2-core machine.
declare -A checkRuns=([image]=6000 [model]=3000)
seed=20261215

# The "fuzz" preset of CMakePresets.json: clang, the fuzzing build, build-fuzz/.
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz -j "$(nproc)"

# Decoders may ask for huge buffers for a forged size: a refused allocation is not a finding.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
limits=(-rss_limit_mb=2048 -timeout=20 -print_final_stats=1)
status=0
for harness in "${harnesses[@]}"; do
  fuzzer="build-fuzz/tests/veldrane_fuzz_${harness}"
  # model_accessors starts from the model corpus.
  corpus="tests/fuzz/corpus/${harness%%_*}s"
  findings="build-fuzz/findings/$harness"
  log="$scratch/$harness.log"
  rm -rf "$findings"
  mkdir -p "$findings" "$scratch/$harness"
  # New inputs that only add coverage go to the scratch folder, not into the repository.
  if [ "$campaign" = 1 ]; then
    echo "Fuzzing ${harness} loading for ${seconds} s (campaign)"
    nice -n 10 "$fuzzer" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 -max_total_time="$seconds" \
      "${limits[@]}" -artifact_prefix="$findings/" "$scratch/$harness" "$corpus" > "$log" 2>&1 || true
    grep -E '^(INFO: fuzzed|INFO: exiting|stat::number_of_executed_units)' "$log" || true
    # The last status line of the forked runs: inputs run, coverage, and what ended jobs.
    grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true
    for finding in "$findings"/*; do
      [ -e "$finding" ] || continue
      echo "finding: $finding"
      status=1
    done
  else
    echo "Fuzzing ${harness} loading: ${checkRuns[$harness]} inputs from seed ${seed}"
    if ! "$fuzzer" -runs="${checkRuns[$harness]}" -seed="$seed" "${limits[@]}" -artifact_prefix="$findings/" \
      "$scratch/$harness" "$corpus" > "$log" 2>&1; then
      grep -E -A40 '^==[0-9]+==|^ALARM|libFuzzer: (timeout|out-of-memory|deadly signal)|^GL error' "$log" | head -80
      echo "${harness}: a finding; the input is in ${findings}"
      status=1
    fi
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::slowest_unit_time_sec|stat::peak_rss_mb)' "$log" || true
  fi
done
exit "$status"
