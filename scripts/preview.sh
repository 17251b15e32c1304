# Sourced by scripts that show the program on a display for a screenshot.
# preview_program SECONDS SCREENSHOT COMMAND...: starts COMMAND in the background, saves a
# screenshot of its window after SECONDS, prints the screenshot's path and ends the program
# with Escape. Returns the program's exit status.
preview_program() {
  local seconds=$1 screenshot=$2
  shift 2
  "$@" &
  local program=$!
  sleep "$seconds"
  mkdir -p "$(dirname "$screenshot")"
  local window_id
  window_id=$(xdotool search --name VELDRANE 2> /dev/null | head -n 1 || true)
  if import -window "${window_id:-root}" "$screenshot" 2> /dev/null; then
    echo "Screenshot after ${seconds} s: $(realpath -m "$screenshot")"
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
