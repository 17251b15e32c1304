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
window_id=$(xdotool search --name VELDRANE 2> /dev/null | head -n 1 || true)
if import -window "${window_id:-root}" "$screenshot" 2> /dev/null; then
  echo "Screenshot after ${seconds} s: $(pwd)/${screenshot}"
fi
# The program reads Escape after each frame, so the key is held until it has ended.
if [ -n "$window_id" ]; then
  xdotool windowfocus --sync "$window_id" keydown Escape 2> /dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$program" 2> /dev/null || break
    sleep 0.1
  done
  xdotool keyup Escape 2> /dev/null || true
fi
kill "$program" 2> /dev/null || true
wait "$program"
