#!/usr/bin/env bash
# Runs the real scene (the capture tool) for many frames at a small size with every switch
# cycled on a schedule, under the GL debug output, and prints a report: GL errors, debug
# messages by severity, resident memory after warm-up and at the end, frames and day clock.
# Fails when a GL error or error message appears, memory grows, or the clock is off.
# Usage: scripts/soak.sh [frames, default 5000] [build dir, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-5000}
build_dir=${2:-build}
frame_time=0.0166
[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/soak.sh "$@"

# Each switch key twice (on, then back) over the run, P pausing for a while among them; a
# restart (Backspace) at three quarters, after which the day clock is known: the frames since
# the restart less the paused ones (P comes last, after the restart), at the fixed frame time.
step=$((frames / 30))
[ "$step" -ge 2 ] || { echo "soak: at least 60 frames are needed"; exit 2; }
keys=()
frame=$step
for key in F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 TAB P; do
  keys+=(--key "$frame:$key" --key "$((frame + step)):$key")
  frame=$((frame + 2 * step))
done
restart_frame=$((frames - frames / 4))
keys+=(--key "$restart_frame:BACKSPACE")

output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
"$build_dir/tools/veldrane_capture" --size 160x100 --frames "$frames" --dt "$frame_time" --debug-output \
  "${keys[@]}" > "$output" 2> "$errors" &
pid=$!
samples=()
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -z "$rss" ] || samples+=("$rss")
  sleep 2
done
wait "$pid" && status=0 || status=$?

# Warm-up: the first third of the samples (loading, first frames, first key switches). The
# driver's pools rise and fall from frame to frame, so the peaks of the middle and the last
# third are compared: a leak lifts the last peak, the pools' swing does not.
count=${#samples[@]}
third_peak() {
  printf '%s\n' "${samples[@]:$1:$2}" | sort -n | tail -1
}
warm=$(third_peak $((count / 3)) $((count / 3)))
last=$(third_peak $((2 * count / 3)) $((count - 2 * count / 3)))
warm=${warm:-0}
last=${last:-0}
gl_errors=$(grep -c "ERROR: OpenGL Error" "$errors" || true)
debug_line=$(grep "^debug messages:" "$output" || echo "debug messages: none reported")
clock_line=$(grep "^frames run:" "$output" || echo "frames run: none reported")
expected_clock=$(awk -v n="$frames" -v r="$restart_frame" -v p="$step" -v dt="$frame_time" 'BEGIN { printf "%.4f", (n - r - p) * dt }')
clock=$(echo "$clock_line" | sed -n 's/.*day clock: \([0-9.e+-]*\) s/\1/p')

echo "SOAK REPORT"
echo "frames: $frames at 160x100, dt $frame_time s, exit status $status"
echo "key actions: $(awk 'seen && !/^(debug messages|frames run)/ { n++ } /^FINISHED MODEL LOADING/ { seen = 1 } END { print n + 0 }' "$output") of $((${#keys[@]} / 2))"
echo "GL errors after frames: $gl_errors"
echo "$debug_line"
echo "resident memory: peak $warm kB in the middle third, peak $last kB in the last third ($count samples)"
echo "$clock_line (expected $expected_clock s after the restart at frame $restart_frame)"

ok=1
[ "$status" -eq 0 ] || ok=0
[ "$gl_errors" -eq 0 ] || ok=0
echo "$debug_line" | grep -q "high 0,.*errors 0" || ok=0
# Flat: the last peak at most 5 % (and 8 MB) above the middle one.
[ "$last" -le $((warm + warm / 20 + 8192)) ] || ok=0
awk -v a="$clock" -v b="$expected_clock" 'BEGIN { exit !(a - b < 0.001 && b - a < 0.001) }' || ok=0
if [ "$ok" = 1 ]; then echo "SOAK PASSED"; else echo "SOAK FAILED"; head -20 "$errors"; exit 1; fi
