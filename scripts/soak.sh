#!/usr/bin/env bash
# Runs the real scene (the capture tool) for many frames at a small size under the GL debug
# output, in cycles of one key a frame that each restart the day, reload the shaders and step
# every switch round to where it started, and prints a report: GL errors, debug messages by
# severity, what the program holds at the end of each cycle (its GL objects by kind, the heap
# in use, resident memory), frames and day clock. Fails when a GL error or error message
# appears, the GL objects held differ from one cycle's end to another's, the heap or resident
# memory grows from cycle to cycle, or the clock is off.
# Usage: scripts/soak.sh [frames, default 5000, cut to whole cycles] [build dir, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-5000}
build_dir=${2:-build}
frame_time=0.0166
source scripts/virtual-display.sh

# One cycle: a restart, the settings panel shown for a frame, a shader reload, then each switch
# stepped until it is back at its start value (F5 and F9 have three values, the others two; P
# pauses for one frame). Every cycle ends in the state the one before it ended in, so the
# program should hold the same at each cycle's end. The panel is shown in the first cycle only:
# after a restart has set the timer back, its next frame would be given a negative time step.
cycle_keys=(BACKSPACE F12 F12 CTRL+R F1 F1 F2 F2 F3 F3 F4 F4 F5 F5 F5 F6 F6 F7 F7 F8 F8 F9 F9 F9
  F10 F10 F11 F11 TAB TAB P P)
cycle=${#cycle_keys[@]}
cycles=$((frames / cycle))
[ "$cycles" -ge 6 ] || { echo "soak: at least $((6 * cycle)) frames are needed"; exit 2; }
frames=$((cycles * cycle))
keys=()
for ((c = 0; c < cycles; c++)); do
  for ((i = 0; i < cycle; i++)); do
    [ "${cycle_keys[i]}" != F12 ] || [ "$c" -eq 0 ] || continue
    keys+=(--key "$((c * cycle + i)):${cycle_keys[i]}")
  done
done
# The day clock after the last restart: its frames less the paused ones.
paused_frames=$(printf '%s\n' "${cycle_keys[@]}" | awk '$1 == "P" { p[n++] = NR } END { print p[1] - p[0] }')
last_restart=$((frames - cycle))

output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"; [ -z "${virtual_display_pid:-}" ] || kill "$virtual_display_pid" 2>/dev/null || true' EXIT
"$build_dir/tools/veldrane_capture" --size 160x100 --frames "$frames" --dt "$frame_time" --debug-output \
  --held-every 1 "${keys[@]}" > "$output" 2> "$errors" && status=0 || status=$?

gl_errors=$(grep -c "ERROR: OpenGL Error" "$errors" || true)
debug_line=$(grep "^debug messages:" "$output" || echo "debug messages: none reported")
clock_line=$(grep "^frames run:" "$output" || echo "frames run: none reported")
expected_clock=$(awk -v n="$frames" -v r="$last_restart" -v p="$paused_frames" -v dt="$frame_time" 'BEGIN { printf "%.4f", (n - r - p) * dt }')
clock=$(echo "$clock_line" | sed -n 's/.*day clock: \([0-9.e+-]*\) s/\1/p')

# What the program holds, taken before every frame; the first cycle (loading, the first use of
# every switch and of the panel) is the warm-up. The GL objects at the cycles' ends must match
# exactly. The heap, taken after the driver has finished its frames, holds the driver's
# allocations too, and its pools swing: on zink between two levels about 17 MB apart from one
# frame to the next, on llvmpipe by a few MB now and then, and either steps up once in a while
# and stays. So each cycle gives the lowest heap of its frames, and the heap is judged by the
# median of that low's rises from one cycle to the next: a leak adds to every cycle, a swing
# does not reach the low and a step moves one rise, not the median.
held=$(sed -n 's/^held at frame \([0-9]*\): heap in use \([0-9]*\) kB, resident \([0-9]*\) kB; GL objects: \(.*\)$/\1 \2 \3 \4/p' "$output")
cycle_ends=$(echo "$held" | awk -v cycle="$cycle" '$1 >= cycle && $1 % cycle == 0')
held_count=$(echo "$cycle_ends" | grep -c . || true)
object_counts=$(echo "$cycle_ends" | cut -d' ' -f4- | sort -u | grep -c . || true)
heap_lows=$(echo "$held" | awk -v cycle="$cycle" -v cycles="$cycles" '
  { c = int($1 / cycle) } c >= 1 && c < cycles && (!(c in low) || $2 < low[c]) { low[c] = $2 }
  END { for (c = 1; c < cycles; c++) print low[c] }')
heap_median_rise=$(echo "$heap_lows" | awk 'NR > 1 { print $1 - last } { last = $1 }' | sort -n |
  awk '{ r[NR] = $1 } END { print NR ? int((r[int((NR + 1) / 2)] + r[int(NR / 2) + 1]) / 2) : 0 }')
# The lows of a run without a leak rise and fall by up to about 1 MB from cycle to cycle; a leak
# of 1 MB a second adds more than 2 MB to a cycle of 32 frames at the 14 frames a second of
# 15 cores (slower machines add more).
heap_limit=1024
first_resident=$(echo "$cycle_ends" | awk 'NR == 1 { print $3 }')
last_resident=$(echo "$cycle_ends" | awk 'END { print $3 }')
first_resident=${first_resident:-0}
last_resident=${last_resident:-0}
# Resident memory also holds freed memory the allocator keeps and the driver's mapped pools:
# only a gross rise fails it, the last cycle's end at most 10 % + 8 MiB above the first's.
resident_limit=$((first_resident + first_resident / 10 + 8192))

echo "SOAK REPORT"
echo "frames: $frames at 160x100 ($cycles cycles of $cycle), dt $frame_time s, exit status $status"
echo "key actions: $(awk 'seen && !/^(debug messages|frames run|held at)/ { n++ } /^FINISHED MODEL LOADING/ { seen = 1 } END { print n + 0 }' "$output") lines printed for $((${#keys[@]} / 2)) keys"
echo "GL errors after frames: $gl_errors"
echo "$debug_line"
echo "GL objects held at the end of cycles 1 to $held_count: $(echo "$cycle_ends" | head -1 | cut -d' ' -f4-)$([ "$object_counts" -le 1 ] || echo " (not the same at every cycle's end)")"
echo "lowest heap in use in cycles 2 to $cycles (kB): $(echo $heap_lows)"
echo "its median rise from a cycle to the next: $heap_median_rise kB (limit $heap_limit kB)"
echo "resident memory: $first_resident kB after cycle 1, $last_resident kB at the end (limit $resident_limit kB)"
echo "$clock_line (expected $expected_clock s after the restart at frame $last_restart)"

ok=1
[ "$status" -eq 0 ] || ok=0
[ "$gl_errors" -eq 0 ] || ok=0
echo "$debug_line" | grep -q "high 0,.*errors 0" || ok=0
[ "$held_count" -eq "$cycles" ] && [ "$object_counts" -eq 1 ] || ok=0
[ "$heap_median_rise" -le "$heap_limit" ] || ok=0
[ "$last_resident" -le "$resident_limit" ] || ok=0
awk -v a="$clock" -v b="$expected_clock" 'BEGIN { exit !(a - b < 0.001 && b - a < 0.001) }' || ok=0
if [ "$ok" = 1 ]; then echo "SOAK PASSED"; else echo "SOAK FAILED"; echo "held at the cycles' ends (frame, heap kB, resident kB, GL objects):"; echo "$cycle_ends"; head -20 "$errors"; exit 1; fi
