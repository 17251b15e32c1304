#!/usr/bin/env bash
# Installs what is missing, builds, and runs VELDRANE from the repository root.
# Usage: scripts/run.sh [width height fullscreen]
# Without a display, the program runs on a private virtual display for a few seconds;
# a screenshot of its window is saved and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build

if [ -n "${DISPLAY:-}" ]; then
  exec build/veldrane "$@"
fi

source scripts/virtual-display.sh
build/veldrane "$@" &
program=$!
seconds=${VELDRANE_PREVIEW_SECONDS:-6}
sleep "$seconds"
mkdir -p out
screenshot=out/veldrane-preview.png
if import -window root "$screenshot" 2> /dev/null; then
  echo "Screenshot after ${seconds} s: $(pwd)/${screenshot}"
fi
window_id=$(xdotool search --name VELDRANE 2> /dev/null | head -n 1 || true)
[ -n "$window_id" ] && xdotool key --window "$window_id" Escape 2> /dev/null || kill "$program" 2> /dev/null || true
wait "$program"
