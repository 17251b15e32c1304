#!/usr/bin/env bash
# Shows the program on the display for a screenshot: starts COMMAND, saves a screenshot of its
# window once the first frame has been presented, prints the screenshot's path and ends the
# program with Escape. A program that ends before its first frame leaves no screenshot (and an
# older one in its place stays); one that has presented none after LIMIT seconds is shot as it
# is then, with a line on standard error. Ends with the program's exit status.
# Usage: scripts/preview.sh LIMIT SCREENSHOT COMMAND [ARGUMENTS...]
set -euo pipefail
limit=$1 screenshot=$2
shift 2
started=$SECONDS
"$@" &
program=$!
window_id=""
while [ -z "$window_id" ] && [ $((SECONDS - started)) -lt "$limit" ] && kill -0 "$program" 2> /dev/null; do
  sleep 0.2
  window_id=$(xdotool search --name VELDRANE 2> /dev/null | head -n 1 || true)
done

# The loop sets the title (with the frame rate) before each frame, so the second such title
# comes after the first frame was presented. The loading before it takes seconds on a machine
# without a graphics card, and longer on a busy one. The titles are read line by line, so that
# the wait ends at the second one (a grep -m 2 with its output on /dev/null reads to the end).
frame_shown=0
left=$((limit - (SECONDS - started)))
if [ -n "$window_id" ] && [ "$left" -gt 0 ]; then
  exec {titles}< <(exec timeout "$left" xprop -spy -id "$window_id" _NET_WM_NAME 2> /dev/null)
  spy=$!
  rates=0
  while [ "$rates" -lt 2 ] && read -r -u "$titles" title; do
    [[ $title != *FPS* ]] || rates=$((rates + 1))
  done
  kill "$spy" 2> /dev/null || true
  exec {titles}<&-
  [ "$rates" -lt 2 ] || frame_shown=1
fi

# Without a frame, a screenshot only when the limit ran out with the program still running: a
# program or window that ended sooner has nothing to show.
shoot=$frame_shown
if [ "$frame_shown" = 0 ] && [ $((SECONDS - started)) -ge "$limit" ] && kill -0 "$program" 2> /dev/null; then
  echo "No frame presented within $limit s: the screenshot shows the window as it is." >&2
  shoot=1
fi
if [ "$shoot" = 1 ]; then
  mkdir -p "$(dirname "$screenshot")"
  # import waits without end on a window that no longer exists.
  if timeout 60 import -window "${window_id:-root}" "$screenshot" 2> /dev/null; then
    echo "Screenshot after $((SECONDS - started)) s: $(realpath -m "$screenshot")"
  fi
  # Escape is held until the program has ended, so a slow frame cannot miss it.
  if [ -n "$window_id" ]; then
    xdotool windowfocus --sync "$window_id" keydown Escape 2> /dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$program" 2> /dev/null || break
      sleep 0.1
    done
    xdotool keyup Escape 2> /dev/null || true
  fi
fi
kill "$program" 2> /dev/null || true
status=0
wait "$program" || status=$?
exit "$status"
