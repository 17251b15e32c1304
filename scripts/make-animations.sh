#!/usr/bin/env bash
# Renders the two animations at the top of the README with the capture tool (after a build) and
# encodes them as animated WebP with Debian's webp package (installed here when missing):
#   docs/images/day.webp     the whole 60-second day from the start camera, a frame every 0.25 s
#   docs/images/sunset.webp  one round of the camera path in the evening (from 36 s of the day),
#                            a frame every 0.125 s
# Each runs the scene at a fixed frame time equal to the day time between two pictures and keeps
# every frame.
# Usage: scripts/make-animations.sh
set -euo pipefail
cd "$(dirname "$0")/.."

[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/make-animations.sh "$@"
source scripts/packages.sh
install_packages webp

capture=build/tools/veldrane_capture
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs/images
size=480x300

# animate NAME DELAY_MS FRAME_TIME FRAMES [capture options...]: runs FRAMES frames at the fixed
# frame time, saves every one and plays each for DELAY_MS milliseconds in docs/images/NAME.webp.
animate() {
  local name=$1 delay=$2 frame_time=$3 frames=$4
  shift 4
  "$capture" --size "$size" --dt "$frame_time" --frames "$frames" \
    --shot-range "0:$((frames - 1)):1:$work/$name-" "$@" > /dev/null
  # A full picture at least every 8: between them the encoder keeps pixels that changed less
  # than its threshold, and the day's slow change of light otherwise piles up into blocks.
  img2webp -loop 0 -kmin 4 -kmax 8 -lossy -q 80 -m 4 -d "$delay" "$work/$name"-*.png -o "docs/images/$name.webp" 2> /dev/null
  echo "docs/images/$name.webp: $(ls "$work/$name"-*.png | wc -l) frames, $(stat -c %s "docs/images/$name.webp") bytes"
}

# The day: 240 frames of 0.25 s of day time, 60 ms each (a 14-second loop).
animate day 60 0.25 240
# The camera path from 36 s (low sun in the evening) for one round (5 segments of 10/3 s):
# 134 frames of 0.125 s, 80 ms each.
animate sunset 80 0.125 134 --time 36 --key 0:TAB
