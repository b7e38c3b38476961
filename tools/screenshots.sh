#!/usr/bin/env bash
# Makes the README's pictures again: runs the demo on a virtual display,
# clicks through it with xdotool and saves the windows into docs/.
# Usage: tools/screenshots.sh [path/to/vantorel]   (needs xvfb, xdotool, imagemagick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/app/vantorel}
# A display of its own: Xvfb picks a free number, so this may run beside tests.
[ -n "${VANTOREL_SHOTS_INNER:-}" ] || exec env VANTOREL_SHOTS_INNER=1 \
  "$root/tests/e2e/own_display.sh" -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$program"

docs=$root/docs
mkdir -p "$docs"
. "$root/tests/e2e/window_waits.sh"
err=$(mktemp)
program_err=$err
"$program" --demo 2>"$err" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$err"' EXIT

# The splash: a utility window of the program, drawn a moment after it maps.
splash_shown() { ! splash_gone; }
wait_until "the splash" splash_shown
sleep 0.3
import -window root "$docs/splash.png"
win=$(main_window '^Vantorel \(demo\)$')
wait_until "the splash's end" splash_gone
list=785x400+0+41
shot() { import -window "$win" "$docs/$1"; }

click_and_wait_for_change "$win" 348 20 "$list"   # All
shot list.png
click_and_wait_for_change "$win" 144 20 "$list"   # Help
shot help.png

click_and_wait_for_change "$win" 348 20 "$list"   # All, then watch the first server
open_menu "$win" 400 70
menu_keys Down Down Return                        # Watch this game
sleep 32                                          # two more rounds of replies
click_and_wait_for_change "$win" 424 20 "$list"   # the new watch button
shot watch.png

x xdotool mousemove --window "$win" 96 20 click 1  # Addons
dialog=$(focused_window "important addons")
import -window "$dialog" "$docs/addons.png"
before=$(picture_of "$dialog" 330x183+0+0)
x xdotool mousemove --window "$dialog" 262 164 click 1   # Download ->
wait_until "the download sites" picture_differs "$dialog" 330x183+0+0 "$before"
sleep 0.3
import -window "$dialog" "$docs/addons-wide.png"
x xdotool key Escape
echo "pictures written to $docs"
