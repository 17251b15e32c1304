# Sourced by the benchmark script.
# capture_last_frame CAPTURE_TOOL OUTPUT.png [capture options...]: runs the capture tool at
# 960 x 600 and saves the last frame of the run (the one --frames ends on) as OUTPUT.png.
capture_last_frame() {
  local tool=$1 output=$2
  shift 2
  local frames=1 arguments=("$@")
  for ((i = 0; i < ${#arguments[@]}; ++i)); do
    [ "${arguments[$i]}" = --frames ] && frames=${arguments[$((i + 1))]}
  done
  "$tool" --size 960x600 "$@" --shot "$((frames - 1)):$output" > /dev/null
}
