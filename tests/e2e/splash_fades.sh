#!/usr/bin/env bash
# Starts `vantorel --demo` on a virtual display under a compositing manager
# and takes pictures of the splash window while it fades: between opaque and
# gone it must show at several, darkening, levels of opacity.
set -euo pipefail
program=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
command -v xcompmgr >/dev/null || { echo "xcompmgr is not installed (tools/setup.sh)"; exit 77; }

"$(dirname "$0")/own_display.sh" -s "-screen 0 1024x768x24 -nolisten tcp +extension Composite" bash -c '
  xcompmgr & manager=$!
  sleep 0.5
  "$1" --demo & pid=$!
  # The splash is 469 x 140, centred on the 1024 x 768 screen.
  for i in $(seq -w 1 40); do
    import -window root -crop 469x140+277+314 +repage "$2/splash_$i.png" 2>/dev/null || true
    sleep 0.05
  done
  kill $pid $manager
  wait $pid || true
' _ "$program" "$out"

levels=()
for f in "$out"/splash_*.png; do
  levels+=("$(convert "$f" -colorspace gray -format '%[fx:mean]' info:)")
done
echo "splash brightness, picture by picture: ${levels[*]}"
# The last picture shows the windows behind the splash once it is gone; the
# most frequent other level is the opaque splash. After its last picture the
# fade must pass through at least three distinct levels, each darker.
printf '%s\n' "${levels[@]}" | awk '
  { v[NR] = $1 }
  END {
    gone = v[NR]
    for (i = 1; i <= NR; i++) if (v[i] != gone && ++seen[v[i]] > best) { best = seen[v[i]]; opaque = v[i] }
    for (i = 1; i <= NR; i++) if (v[i] == opaque) from = i
    between = 0; falling = 1; prev = opaque
    for (i = from + 1; i <= NR && v[i] != gone; i++) {
      if (v[i] > prev) falling = 0
      if (v[i] < prev) between++
      prev = v[i]
    }
    printf "opaque %s, gone %s, levels between: %d, always darker: %d\n", opaque, gone, between, falling
    exit !(between >= 3 && falling)
  }' || { echo "the splash does not fade visibly" >&2; exit 1; }
