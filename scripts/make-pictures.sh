#!/usr/bin/env bash
# Renders the pictures under docs/images/ with the capture tool (after a build): every case of
# the batch docs/pictures.json as a JPEG file, and the day's eight "day-at-*" pictures put
# together into one.
# Usage: scripts/make-pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/make-pictures.sh "$@"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs/images

build/tools/veldrane_capture --batch docs/pictures.json --out "$work" > /dev/null
for picture in "$work"/*.png; do
  name=$(basename "$picture" .png)
  [[ $name == day-at-* ]] && continue
  convert "$picture" -quality 88 "docs/images/$name.jpg"
  echo "docs/images/$name.jpg"
done

# The whole day, four to a row, labelled with the time of day.
montage_tiles=()
for time in $(printf '%s\n' "$work"/day-at-*.png | sed 's|.*/day-at-||; s|\.png$||' | sort -g); do
  montage_tiles+=(-label "$time s" "$work/day-at-$time.png")
done
montage -font data/fonts/cliff.ttf "${montage_tiles[@]}" -tile 4x2 -geometry +2+2 -background black -fill white -pointsize 14 \
  "$work/day-montage.png"
convert "$work/day-montage.png" -quality 88 docs/images/day-montage.jpg
echo docs/images/day-montage.jpg
