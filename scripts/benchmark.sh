#!/usr/bin/env bash
# Builds (as scripts/setup.sh does), measures the frame with tools/benchmark and writes the
# report as Markdown tables; the other modes are in the usage below (scripts/benchmark.sh --help).
# The pictures and the comparison tell whether a change to the passes keeps the frames.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat << 'USAGE'
usage: scripts/benchmark.sh [REPORT.md]            full report (default out/benchmark.md)
       scripts/benchmark.sh --memory [FRAMES]      resident memory over many frames (800 x 600)
       scripts/benchmark.sh --pictures DIR         saves a fixed set of frames with the capture tool
       scripts/benchmark.sh --compare OLD NEW      per-pixel comparison of two such sets
       scripts/benchmark.sh --versus COMMIT [DIR]  the report for the build of COMMIT and for this
                                                   tree, table by table in turn (DIR/old.md, new.md)
       scripts/benchmark.sh --help                 this text
MEASURED and WARMUP set the frame counts of the timed runs (30 and 5); BUILD_DIR the build (build).
USAGE
}
# refuse REASON: one line naming what is wrong; status 2.
refuse() {
  echo "scripts/benchmark.sh: $1 (--help shows the usage)" >&2
  exit 2
}
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  --memory)
    [ $# -le 2 ] || refuse "--memory takes one argument at most, FRAMES"
    [[ ${2:-2000} =~ ^[1-9][0-9]*$ ]] || refuse "--memory: FRAMES must be a whole number above 0, not '$2'"
    ;;
  --pictures) [ $# -eq 2 ] || refuse "--pictures takes one argument, DIR" ;;
  --compare) [ $# -eq 3 ] || refuse "--compare takes two arguments, OLD and NEW" ;;
  --versus) [ $# -ge 2 ] && [ $# -le 3 ] || refuse "--versus takes COMMIT and, if wanted, DIR" ;;
  -*) refuse "unknown option '$1'" ;;
  *) [ $# -le 1 ] || refuse "the report takes one argument at most, REPORT.md" ;;
esac

[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/benchmark.sh "$@"
build_dir=${BUILD_DIR:-build}
scripts/setup.sh "$build_dir"

benchmark=$PWD/$build_dir/tools/veldrane_benchmark
capture=$build_dir/tools/veldrane_capture
source scripts/capture-frame.sh
measured=${MEASURED:-30}
warmup=${WARMUP:-5}

# The frames that cover every pass and switch the benchmark measures.
save_pictures() {
  local dir=$1
  mkdir -p "$dir"
  shoot() {
    local name=$1
    shift
    capture_last_frame "$capture" "$dir/$name.png" "$@"
  }
  shoot start --frames 3
  shoot noon --time 30
  shoot path-sunset --dt 0.5 --time 30 --frames 23 --key 0:TAB --key 22:P
  shoot water --time 25 --view -30,3,45,-10,0,0
  shoot shadows-vsm --time 25 --view 24,16,-30,-6,4,6
  shoot shadows-pcf --time 25 --view 24,16,-30,-6,4,6 --frames 3 --key 1:F9 --key 2:F9
  shoot shadow-map --time 30 --frames 2 --key 1:F11
  shoot beams-image --time 30 --frames 2 --key 1:F8
  shoot sunset-beams --time 44 --view -30,4,40,10,12,-60
  shoot sun-behind --time 30 --view 0,10,0,0,10,50
  shoot campfire --time 25 --view 3,9.5,6,0,7.2,0
}

# Counts the pixels of each pair that differ by more than 2 % in any channel.
compare_pictures() {
  local old=$1 new=$2 failed=0
  for picture in "$old"/*.png; do
    local name differing
    name=$(basename "$picture")
    differing=$(compare -metric AE -fuzz 2% "$picture" "$new/$name" null: 2>&1 || true)
    echo "$name: $differing pixels differ by more than 2 %"
    [ "${differing%% *}" = 0 ] || failed=1
  done
  return $failed
}

# The benchmark's report: what follows its "REPORT|" line. The tool runs in its tree (the
# $tree directory), whose shaders and data it reads.
tree=.
run_benchmark() {
  (cd "$tree" && "$benchmark" "$@") | sed -n '/^REPORT|$/,$p' | tail -n +2
}

# The report's parts in order; each writes one part to standard output.
report_head() {
  echo "# Frame benchmark"
  echo
  echo "$(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores;" \
    "$(glxinfo -B 2>/dev/null | sed -n 's/^OpenGL core profile version string: //p');" \
    "load average $(cut -d ' ' -f 1-3 /proc/loadavg) at the start."
  echo
}
report_passes() {
  echo "## 1440 × 900, default switches"
  echo
  run_benchmark --size 1440x900 --warmup "$warmup" --frames "$measured" --floors
  echo
}
report_cpu_side() {
  echo "## The CPU side: the same frames with the no-op driver (GALLIUM_NOOP=1)"
  echo
  GALLIUM_NOOP=1 run_benchmark --size 1440x900 --warmup 20 --frames 200 --memory-frames 2000
  echo
}
report_scaling() {
  echo "## Scaling with window pixels and live particles"
  echo
  echo "| run | window | pixels | live particles | frame | update | submission |"
  echo "|---|---|---:|---:|---:|---:|---:|"
  for size in 800x600 1440x900 1920x1080; do
    run_benchmark --size "$size" --warmup "$warmup" --frames "$measured" --row "$size"
  done
  run_benchmark --size 1440x900 --warmup "$warmup" --frames "$measured" --particles 30000 --row "30,000 particles"
  GALLIUM_NOOP=1 run_benchmark --size 1440x900 --warmup 20 --frames 200 --particles 30000 \
    --row "30,000 particles, no-op driver"
}
report_parts=(report_head report_passes report_cpu_side report_scaling)

write_report() {
  local report=$1
  mkdir -p "$(dirname "$report")"
  for part in "${report_parts[@]}"; do
    "$part"
  done > "$report"
  echo "$report"
}

# The same report for the build of an earlier commit and for this tree, part by part in turn,
# so that both see the machine in the same state. The commit's tree is unpacked under out/.
versus_reports() {
  local commit=$1 dir=${2:-out/versus-$1}
  local old_tree
  old_tree=out/tree-$(git rev-parse --short "$commit")
  if [ ! -d "$old_tree" ]; then
    mkdir -p "$old_tree"
    git archive "$commit" | tar -x -C "$old_tree"
  fi
  cmake -S "$old_tree" -B "$old_tree/build" -DVELDRANE_BUILD_TESTS=OFF > /dev/null
  cmake --build "$old_tree/build" -j "$(nproc)" --target veldrane_benchmark assets
  mkdir -p "$dir"
  : > "$dir/old.md"
  : > "$dir/new.md"
  local new_benchmark=$benchmark
  for part in "${report_parts[@]}"; do
    tree=$old_tree benchmark=$PWD/$old_tree/build/tools/veldrane_benchmark "$part" >> "$dir/old.md"
    tree=. benchmark=$new_benchmark "$part" >> "$dir/new.md"
  done
  echo "$dir/old.md $dir/new.md"
}

# Resident memory over many frames of the real renderer at the smallest size.
memory_report() {
  run_benchmark --size 800x600 --warmup "$warmup" --frames "$measured" --memory-frames "${1:-2000}"
}

case "${1:-}" in
  --pictures) save_pictures "$2" ;;
  --compare) compare_pictures "$2" "$3" ;;
  --memory) memory_report "${2:-2000}" ;;
  --versus) versus_reports "$2" "${3:-}" ;;
  *) write_report "${1:-out/benchmark.md}" ;;
esac
