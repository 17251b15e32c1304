#!/usr/bin/env bash
# Draws two reports of scripts/benchmark.sh (an old build's and a new one's, as --versus writes
# them) into one PNG: each pass's time and its floor as stacked bars, old beside new, and the
# frame time against the window's pixels.
#
#   scripts/plot-benchmark.sh OLD.md NEW.md OUT.png
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: scripts/plot-benchmark.sh OLD.md NEW.md OUT.png" >&2
  exit 2
fi
old=$1 new=$2 out=$3

source "$(dirname "$0")/packages.sh"
install_packages gnuplot-nox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "name|time|floor" per pass of the 1440 x 900 table (medians in ms; floor 0 where none).
pass_rows() {
  awk -F'|' '
    /^## / { inPasses = ($0 ~ /default switches/) }
    inPasses && /^\| / {
      name = $2; gsub(/^ +| +$/, "", name)
      if (name == "pass" || name ~ /^(sum of passes|\*\*frame|---)/) next
      split($3, time, " ")
      floor = $4; gsub(/ /, "", floor)
      if (floor != "") print name "|" time[1] "|" floor
    }' "$1"
}
# "pixels frame" per window size of the scaling table.
scaling_rows() {
  awk -F'|' '/^\| [0-9]+x[0-9]+ \|/ { split($6, frame, " "); gsub(/ /, "", $4); print $4, frame[1] }' "$1"
}

pass_rows "$old" > "$work/old-passes"
pass_rows "$new" > "$work/new-passes"
# One line per pass: position, name, old floor, old time, new floor, new time.
awk -F'|' 'NR == FNR { old[$1] = $2 "|" $3; next }
  ($1 in old) { split(old[$1], o, "|"); print n++ "|" $1 "|" o[2] "|" o[1] "|" $3 "|" $2 }' \
  "$work/old-passes" "$work/new-passes" > "$work/passes"
scaling_rows "$old" > "$work/old-scaling"
scaling_rows "$new" > "$work/new-scaling"

gnuplot <<PLOT
set terminal pngcairo size 1400,560 font "DejaVu Sans,10"
set output "$out"
set multiplot layout 1,2
set datafile separator "|"
set title "Passes at 1440 × 900: floor (dark) and the rest of the pass (light), old and new"
set ylabel "ms (median)"
set style fill solid 1.0 border -1
set boxwidth 0.36
set xtics rotate by -35 nomirror
set key top left
set grid ytics
set yrange [0:*]
# A floor above its pass (a pass made cheaper than the work its floor still does) is drawn as
# an outline over the pass's own bar.
plot "$work/passes" using (\$1-0.19):4:xtic(2) with boxes lc rgb "#f4a582" title "old: pass", \
     "" using (\$1-0.19):(\$3 < \$4 ? \$3 : \$4) with boxes lc rgb "#b2182b" title "old: floor", \
     "" using (\$1+0.19):6 with boxes lc rgb "#92c5de" title "new: pass", \
     "" using (\$1+0.19):(\$5 < \$6 ? \$5 : \$6) with boxes lc rgb "#2166ac" title "new: floor", \
     "" using (\$1-0.19):(\$3 > \$4 ? \$3 : 1/0) with boxes fs empty border lc rgb "#b2182b" lw 2 notitle, \
     "" using (\$1+0.19):(\$5 > \$6 ? \$5 : 1/0) with boxes fs empty border lc rgb "#2166ac" lw 2 title "floor above the pass"
set datafile separator whitespace
set title "Frame time against window pixels"
set xlabel "window pixels (millions)"
set ylabel "ms a frame (median)"
unset xtics
set xtics norotate
set xrange [0:*]
plot "$work/old-scaling" using (\$1/1e6):2 with linespoints lw 2 pt 7 lc rgb "#b2182b" title "old", \
     "$work/new-scaling" using (\$1/1e6):2 with linespoints lw 2 pt 7 lc rgb "#2166ac" title "new"
unset multiplot
PLOT
echo "$out"
