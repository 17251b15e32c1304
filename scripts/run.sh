#!/usr/bin/env bash
# Installs what is missing, builds, and runs VELDRANE from the repository root.
# Usage: scripts/run.sh [width height fullscreen]
# Without a display, the program runs on a private virtual display until its first frame is shown;
# a screenshot of its window is saved and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --program build

if [ -n "${DISPLAY:-}" ]; then
  # GLFW would end the program with status 1 and no message on a display it cannot open.
  if ! xdpyinfo > /dev/null 2>&1; then
    echo "Cannot open the display '${DISPLAY}': unset DISPLAY to run on a private virtual display." >&2
    exit 1
  fi
  exec build/veldrane "$@"
fi

exec scripts/with-display.sh scripts/preview.sh 300 out/veldrane-preview.png build/veldrane "$@"
