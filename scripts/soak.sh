#!/usr/bin/env bash
# Runs the real scene (the capture tool) for many frames at a small size under the GL debug
# output, in cycles of one key a frame that each restart the day, reload the shaders and step
# every switch round to where it started, and prints a report: GL errors, debug messages by
# severity, what the program holds (its GL objects by kind at each cycle's end, each cycle's
# lowest heap in use, heap by new and resident memory), frames and day clock. Fails when a GL
# error or error message appears, the GL objects held differ from one cycle's end to another's,
# memory grows from cycle to cycle, or the clock is off.
# Usage: scripts/soak.sh [frames, default 5000, cut to whole cycles] [build dir, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-5000}
build_dir=${2:-build}
frame_time=0.0166
[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/soak.sh "$@"

# One cycle: the settings panel shown, a restart and a shader reload while it shows, the panel
# hidden, then each switch stepped until it is back at its start value (F5 and F9 have three
# values, the others two; P pauses for one frame). Every cycle ends in the state the one before
# it ended in, so the program should hold the same at each cycle's end.
cycle_keys=(F12 BACKSPACE CTRL+R F12 F1 F1 F2 F2 F3 F3 F4 F4 F5 F5 F5 F6 F6 F7 F7 F8 F8 F9 F9 F9
  F10 F10 F11 F11 TAB TAB P P)
cycle=${#cycle_keys[@]}
cycles=$((frames / cycle))
[ "$cycles" -ge 6 ] || { echo "soak: at least $((6 * cycle)) frames are needed"; exit 2; }
frames=$((cycles * cycle))
keys=()
for ((c = 0; c < cycles; c++)); do
  for ((i = 0; i < cycle; i++)); do
    keys+=(--key "$((c * cycle + i)):${cycle_keys[i]}")
  done
done
# The day clock after the last restart: its frames less the paused ones.
key_offset() { printf '%s\n' "${cycle_keys[@]}" | awk -v key="$1" -v nth="$2" '$1 == key && ++n == nth { print NR - 1 }'; }
paused_frames=$(($(key_offset P 2) - $(key_offset P 1)))
last_restart=$((frames - cycle + $(key_offset BACKSPACE 1)))

output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
"$build_dir/tools/veldrane_capture" --size 160x100 --frames "$frames" --dt "$frame_time" --debug-output \
  --held-every 1 "${keys[@]}" > "$output" 2> "$errors" && status=0 || status=$?

gl_errors=$(grep -c "ERROR: OpenGL Error" "$errors" || true)
debug_line=$(grep "^debug messages:" "$output" || echo "debug messages: none reported")
clock_line=$(grep "^frames run:" "$output" || echo "frames run: none reported")
expected_clock=$(awk -v n="$frames" -v r="$last_restart" -v p="$paused_frames" -v dt="$frame_time" 'BEGIN { printf "%.4f", (n - r - p) * dt }')
clock=$(echo "$clock_line" | sed -n 's/.*day clock: \([0-9.e+-]*\) s/\1/p')

# What the program holds, taken before every frame; the first cycle (loading, the first use of
# every switch and of the panel) is the warm-up. The GL objects at the cycles' ends must match
# exactly. Memory is judged by each cycle's lowest value and the median of its rises from one
# cycle to the next: a leak adds to every cycle, while a pool that swings from frame to frame
# does not reach the low and a pool that steps up once moves one rise, not the median. Three
# figures: the heap by new (the C++ code's own allocations, the program's and its libraries'),
# the whole heap (the GL driver's C allocations too, taken after it has finished its frames)
# and resident memory.
held=$(sed -n 's/^held at frame \([0-9]*\): heap in use \([0-9]*\) kB (by new \([0-9-]*\) kB), resident \([0-9]*\) kB; GL objects: \(.*\)$/\1 \2 \3 \4 \5/p' "$output")
cycle_ends=$(echo "$held" | awk -v cycle="$cycle" '$1 >= cycle && $1 % cycle == 0')
held_count=$(echo "$cycle_ends" | grep -c . || true)
object_counts=$(echo "$cycle_ends" | cut -d' ' -f5- | sort -u | grep -c . || true)
cycle_lows() { # of the column, in cycles 2 to the last
  echo "$held" | awk -v column="$1" -v cycle="$cycle" -v cycles="$cycles" '
    { c = int($1 / cycle) } c >= 1 && c < cycles && (!(c in low) || $column < low[c]) { low[c] = $column }
    END { for (c = 1; c < cycles; c++) print low[c] }'
}
median_rise() {
  awk 'NR > 1 { print $1 - last } { last = $1 }' | sort -n |
    awk '{ r[NR] = $1 } END { print NR ? int((r[int((NR + 1) / 2)] + r[int(NR / 2) + 1]) / 2) : 0 }'
}
heap_lows=$(cycle_lows 2)
new_lows=$(cycle_lows 3)
resident_lows=$(cycle_lows 4)
heap_rise=$(echo "$heap_lows" | median_rise)
resident_rise=$(echo "$resident_lows" | median_rise)
new_rise=$(echo "$new_lows" | median_rise)
# Measured without a leak at loads of 30 to 70 on 15 cores, each median rise in kB a cycle: the
# heap by new within 20 of 0 (its lows within 20 kB from cycle to cycle, on both drivers); the
# whole heap up to 1,900 on llvmpipe, whose pools hold it at levels 3 to 12 MB apart for cycles
# at a time, and up to 5,000 on zink; resident memory about 400 on zink and up to 7,000 on
# llvmpipe (freed memory that each rasteriser thread's arena keeps at its last peak). A leak of
# 1 MB a second adds more than 2 MB a cycle at the 14 frames a second of 15 cores, more on
# slower machines. Fails: a rise of the heap by new above 256 kB; a rise above 4 MiB in both the
# whole heap and resident memory (a large leak among the C allocations: each driver swings in
# one of the two and holds the other steady, a leak adds to both).
new_limit=256
rise_limit=4096

echo "SOAK REPORT"
grep "^GL renderer:" "$output" || echo "GL renderer: none reported"
echo "frames: $frames at 160x100 ($cycles cycles of $cycle), dt $frame_time s, exit status $status"
echo "key actions: $(awk 'seen && !/^(debug messages|frames run|held at)/ { n++ } /^FINISHED MODEL LOADING/ { seen = 1 } END { print n + 0 }' "$output") lines printed for $((${#keys[@]} / 2)) keys"
echo "GL errors after frames: $gl_errors"
echo "$debug_line"
echo "GL objects held at the end of cycles 1 to $held_count: $(echo "$cycle_ends" | head -1 | cut -d' ' -f5-)$([ "$object_counts" -le 1 ] || echo " (not the same at every cycle's end)")"
echo "lowest heap in use in cycles 2 to $cycles (kB): $(echo $heap_lows)"
echo "lowest heap by new in cycles 2 to $cycles (kB): $(echo $new_lows)"
echo "lowest resident memory in cycles 2 to $cycles (kB): $(echo $resident_lows)"
echo "median rise from a cycle to the next: heap $heap_rise kB, by new $new_rise kB, resident $resident_rise kB (fails above $new_limit kB by new, or $rise_limit kB in both the heap and resident memory)"
echo "$clock_line (expected $expected_clock s after the restart at frame $last_restart)"

ok=1
[ "$status" -eq 0 ] || ok=0
[ "$gl_errors" -eq 0 ] || ok=0
echo "$debug_line" | grep -q "high 0,.*errors 0" || ok=0
[ "$held_count" -eq "$cycles" ] && [ "$object_counts" -eq 1 ] || ok=0
[ "$new_rise" -le "$new_limit" ] || ok=0
[ "$heap_rise" -le "$rise_limit" ] || [ "$resident_rise" -le "$rise_limit" ] || ok=0
awk -v a="$clock" -v b="$expected_clock" 'BEGIN { exit !(a - b < 0.001 && b - a < 0.001) }' || ok=0
if [ "$ok" = 1 ]; then echo "SOAK PASSED"; else echo "SOAK FAILED"; echo "held at the cycles' ends (frame, heap kB, by new kB, resident kB, GL objects):"; echo "$cycle_ends"; head -20 "$errors"; exit 1; fi
