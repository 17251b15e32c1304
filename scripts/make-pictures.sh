#!/usr/bin/env bash
# Renders the pictures under docs/images/ with the capture tool (after a build).
# Usage: scripts/make-pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/virtual-display.sh

capture=build/tools/veldrane_capture
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${virtual_display_pid:-}" ] && kill "$virtual_display_pid" 2>/dev/null || true' EXIT
mkdir -p docs/images

source scripts/capture-frame.sh

# shoot NAME [capture options...]: one frame, the last one of the run, saved as docs/images/NAME.jpg
shoot() {
  local name=$1
  shift
  capture_last_frame "$capture" "$work/$name.png" "$@"
  convert "$work/$name.png" -quality 88 "docs/images/$name.jpg"
  echo "docs/images/$name.jpg"
}

# The start camera through the day, and the whole day in one picture: eight times, 7.5 s apart,
# four to a row.
shoot day-night --time 2
shoot day-morning --time 15
shoot day-noon --time 30
shoot day-evening --time 45
montage_tiles=()
for time in 0 7.5 15 22.5 30 37.5 45 52.5; do
  tile="$work/day-at-$time.png"
  "$capture" --size 480x300 --time "$time" --shot "0:$tile" > /dev/null
  montage_tiles+=(-label "$time s" "$tile")
done
montage -font data/fonts/cliff.ttf "${montage_tiles[@]}" -tile 4x2 -geometry +2+2 -background black -fill white -pointsize 14 \
  "$work/day-montage.png"
convert "$work/day-montage.png" -quality 88 docs/images/day-montage.jpg
echo docs/images/day-montage.jpg
# The camera path on the north-east side of the island (the shot frame runs unpaused, so no
# "PAUSED" shows), and the sun setting over the open water north-east of the island.
shoot path-noon --dt 0.5 --time 20 --frames 29 --key 0:TAB
shoot path-sunset --time 47 --view 45,5,40,85,16,-100
# Close-ups.
shoot campfire --time 25 --view 3,9.5,6,0,7.2,0
shoot smoke-water --time 25 --dt 0.0333 --frames 90 --view -12,9.6,1.5,0,8.9,0
shoot eagle --time 25 --view 4,32,-39,0.2,30,-45
shoot island --time 25 --view 70,40,70,0,4,0
shoot sky --time 25 --view 0,10,50,0,40,-30
shoot water --time 25 --view -30,3,45,-10,0,0
# Effects and their switches.
shadow_view=(--time 25 --view 24,16,-30,-6,4,6)
shoot shadows-vsm "${shadow_view[@]}"
shoot shadows-pcf "${shadow_view[@]}" --frames 3 --key 1:F9 --key 2:F9
shoot shadows-off "${shadow_view[@]}" --frames 2 --key 1:F9
shoot shadow-map --time 30 --frames 2 --key 1:F11
shoot lightbeams-image --time 30 --frames 2 --key 1:F8
shoot sunset-beams --time 44 --view -30,4,40,10,12,-60
shoot overlay --time 10 --frames 2 --key 1:F2
shoot ssao-off --time 25 --view 14,12,10,0,7,0
shoot ssao-on --time 25 --view 14,12,10,0,7,0 --frames 2 --key 1:F1
# The settings panel over the day scene (F12). Its figures are the timings of this run, so this
# picture alone differs from one run to the next.
shoot settings-panel --time 25 --frames 6 --key 0:F12 --size 1440x900
