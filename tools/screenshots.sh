#!/usr/bin/env bash
# Makes the README's pictures again: runs the demo on a virtual display,
# clicks through it with xdotool and saves the windows into docs/.
# Usage: tools/screenshots.sh [path/to/vantorel]   (needs xvfb, xdotool, imagemagick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/app/vantorel}
[ -n "${VANTOREL_SHOTS_INNER:-}" ] || exec env VANTOREL_SHOTS_INNER=1 \
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program"

docs=$root/docs
mkdir -p "$docs"
"$program" --demo &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

sleep 0.8
import -window root "$docs/splash.png"
sleep 4
win=$(xdotool search --onlyvisible --name '^Vantorel \(demo\)$' | head -n1)
click() { xdotool mousemove --window "$win" "$1" "$2" click "${3:-1}"; sleep 0.6; }
shot() { import -window "$win" "$docs/$1"; }

click 348 20          # All
shot list.png
click 144 20          # Help
shot help.png

click 348 20          # All, then watch the first server
click 400 70 3
xdotool key Down Down Return
sleep 32              # two more rounds of replies
click 424 20          # the new watch button
shot watch.png

click 96 20           # Addons
dialog=$(xdotool search --onlyvisible --name "important addons" | head -n1)
import -window "$dialog" "$docs/addons.png"
xdotool mousemove --window "$dialog" 262 164 click 1   # Download ->
sleep 0.6
import -window "$dialog" "$docs/addons-wide.png"
xdotool key Escape
echo "pictures written to $docs"
