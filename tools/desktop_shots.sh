#!/usr/bin/env bash
# Pictures of the list on today's desktops, for looking at:
#   wayland-list.png   the demo under Wayland (weston's headless backend)
#   wide-list.png      the demo window widened to 1200 pixels under Xvfb, "Open"
#   scale2-list.png    the demo at QT_SCALE_FACTOR=2 under Xvfb
#   splash-N.png       the splash at moments of its fade under xcompmgr
# Usage: tools/desktop_shots.sh OUTDIR [path/to/vantorel]
# Needs xvfb, xdotool, imagemagick, xcompmgr, weston and qt6-wayland.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: desktop_shots.sh OUTDIR [program]}
program=${2:-$root/build/app/vantorel}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Wayland: weston without a screen, its screenshooter allowed by --debug.
runtime=$(mktemp -d)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --debug \
  --socket=vantorel-shots --width=1024 --height=640 >"$runtime/weston.log" 2>&1 &
weston=$!
sleep 2
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=vantorel-shots QT_QPA_PLATFORM=wayland \
  "$program" --demo >/dev/null 2>&1 &
app=$!
sleep 7
(cd "$runtime" && XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=vantorel-shots weston-screenshooter)
mv "$runtime"/wayland-screenshot-*.png "$out/wayland-list.png"
kill $app $weston
wait $app $weston 2>/dev/null || true
rm -rf "$runtime"

# Xvfb: the window made 1200 pixels wide, then a second run at twice the scale.
# Each on a display of its own (Xvfb picks a free number), so that this may
# run beside tests; the pictures wait for the window and the splash's end.
own_display=$root/tests/e2e/own_display.sh
"$own_display" -s "-screen 0 1400x900x24 -nolisten tcp" bash -c '
  . "$3"
  "$1" --demo >/dev/null 2>&1 & pid=$!
  win=$(main_window "^Vantorel \(demo\)$")
  wait_until "the splash to fade" splash_gone
  xdotool windowmove "$win" 0 0 windowsize "$win" 1200 600
  sleep 1
  # The Open view: "Four Colours" with its four team columns is in sight.
  import -window "$win" "$2/wide-list.png"
  kill $pid; wait $pid || true
' _ "$program" "$out" "$root/tests/e2e/window_waits.sh"
"$own_display" -s "-screen 0 1800x1200x24 -nolisten tcp" bash -c '
  . "$3"
  QT_SCALE_FACTOR=2 "$1" --demo >/dev/null 2>&1 & pid=$!
  win=$(main_window "^Vantorel \(demo\)$")
  wait_until "the splash to fade" splash_gone
  import -window "$win" "$2/scale2-list.png"
  kill $pid; wait $pid || true
' _ "$program" "$out" "$root/tests/e2e/window_waits.sh"

# The splash under a compositing manager: a picture every 0.2 s.
"$own_display" -s "-screen 0 1024x768x24 +extension Composite -nolisten tcp" bash -c '
  xcompmgr & manager=$!
  sleep 0.5
  "$1" --demo >/dev/null 2>&1 & pid=$!
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
    import -window root -crop 469x140+277+314 +repage "$2/splash-$i.png" 2>/dev/null || true
    sleep 0.2
  done
  kill $pid $manager; wait $pid || true
' _ "$program" "$out"
echo "pictures written to $out"
