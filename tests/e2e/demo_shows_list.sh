#!/usr/bin/env bash
# Starts `vantorel --demo` on a virtual display and checks, from a screenshot
# of its window, that the server list has filled within a few seconds.
set -euo pipefail
program=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
shot="$out/demo.png"

"$(dirname "$0")/own_display.sh" -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  "$1" --demo &
  pid=$!
  sleep 5
  import -window "Vantorel (demo)" "$2"
  kill $pid
  wait $pid || true
' _ "$program" "$shot"

# The part of the window under the top panel is the list; count its lit pixels.
lit=$(convert "$shot" -crop 785x460+0+41 +repage -fill white +opaque black \
        -colorspace gray -format '%[fx:mean]' info:)
echo "demo window: ${lit} of the list area is drawn ($shot)"
awk -v lit="$lit" 'BEGIN { exit !(lit > 0.05) }' || {
  echo "the list is (nearly) empty" >&2
  exit 1
}
