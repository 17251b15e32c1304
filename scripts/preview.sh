# Sourced by scripts that show the program on a display for a screenshot.
# preview_program LIMIT SCREENSHOT COMMAND...: starts COMMAND in the background, saves a
# screenshot of its window once the first frame has been presented (or, failing that, LIMIT
# seconds after the start), prints the screenshot's path and ends the program with Escape.
# Returns the program's exit status.
preview_program() {
  local limit=$1 screenshot=$2
  shift 2
  local started=$SECONDS
  "$@" &
  local program=$!
  local window_id=""
  while [ -z "$window_id" ] && [ $((SECONDS - started)) -lt "$limit" ] && kill -0 "$program" 2> /dev/null; do
    sleep 0.2
    window_id=$(xdotool search --name VELDRANE 2> /dev/null | head -n 1 || true)
  done
  # The loop sets the title (with the frame rate) before each frame, so the second such title
  # comes after the first frame was presented. The loading before it takes seconds on a
  # machine without a graphics card, and longer on a busy one.
  local left=$((limit - (SECONDS - started)))
  if [ -n "$window_id" ] && [ "$left" -gt 0 ]; then
    timeout "$left" xprop -spy -id "$window_id" _NET_WM_NAME 2> /dev/null |
      grep -m 2 "FPS" > /dev/null || true
  fi
  mkdir -p "$(dirname "$screenshot")"
  if import -window "${window_id:-root}" "$screenshot" 2> /dev/null; then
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
  kill "$program" 2> /dev/null || true
  local status=0
  wait "$program" || status=$?
  return "$status"
}
