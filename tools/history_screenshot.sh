#!/usr/bin/env bash
# Pictures of the history window: the demo's evening replayed at its
# recorded pace (about twelve minutes) with one server watched from the
# start, then "History..." from its watch button; a second picture with the
# pointer over the plot.
# Usage: tools/history_screenshot.sh [path/to/vantorel] [folder]
#        (needs xvfb, xdotool, imagemagick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/app/vantorel}
out=${2:-$root/docs}
server=192.0.2.10
mkdir -p "$out"
work=$(mktemp -d)
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config WINEPREFIX=$work/home

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$pid" "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
pid=
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

"$program" --demo --watch "$server" 2>"$work/err.txt" &
pid=$!
# The replay runs at the capture's pace; its end is in the title.
for _ in $(seq 1000); do
  xdotool search --name 'replay finished' >/dev/null 2>&1 && break
  sleep 1
done
win=$(xdotool search --onlyvisible --name '^Vantorel \(demo\)' | head -n1)
xdotool mousemove --window "$win" 424 20 click 3   # the watch button's menu
sleep 0.6
xdotool mousemove_relative 20 10 click 1           # History...
for _ in $(seq 50); do xdotool search --name "^History of $server\$" >/dev/null 2>&1 && break; sleep 0.1; done
history=$(xdotool search --onlyvisible --name "^History of $server\$" | head -n1)
xdotool windowmove "$history" 40 40
sleep 1
import -window "$history" "$out/history.png"
xdotool mousemove --window "$history" 400 200
sleep 2
import -window root -crop 760x560+40+40 "$out/history-hover.png"
