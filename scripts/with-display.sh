#!/usr/bin/env bash
# Runs a command on the display that is set or, when none is (DISPLAY unset), on a private
# virtual display (Xvfb, started by xvfb-run) that ends with the command. Ends with the
# command's exit status.
# Usage: scripts/with-display.sh COMMAND [ARGUMENTS...]
# A script that needs a display throughout runs itself through this one, first thing:
#   [ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh scripts/NAME.sh "$@"
set -euo pipefail
[ -z "${DISPLAY:-}" ] || exec "$@"
source "$(dirname "$0")/packages.sh"
install_packages xvfb xauth
# -noreset: by default the server resets when its last client leaves, and a process that
# connects during the reset fails to open the display.
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset -nolisten tcp" \
  bash -c 'echo "No display set: started a virtual display on ${DISPLAY}."; exec "$@"' with-display.sh "$@"
