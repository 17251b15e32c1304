# Sourced by the run and test scripts: when no display is set, starts a private virtual
# display (Xvfb) for this shell and stops it on exit.
if [ -z "${DISPLAY:-}" ]; then
  for number in $(seq 90 140); do
    [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ] || break
  done
  # -noreset: by default the server resets when its last client leaves, and a test process
  # that connects during the reset fails to open the display.
  Xvfb ":${number}" -screen 0 1920x1080x24 -nolisten tcp -noreset > /dev/null 2>&1 &
  virtual_display_pid=$!
  trap 'kill "$virtual_display_pid" 2>/dev/null || true' EXIT
  export DISPLAY=":${number}"
  for _ in $(seq 1 50); do
    xdpyinfo > /dev/null 2>&1 && break
    sleep 0.1
  done
  echo "No display set: started a virtual display on ${DISPLAY}."
fi
