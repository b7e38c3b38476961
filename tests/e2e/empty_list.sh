#!/usr/bin/env bash
# The window on a silent adapter, on a virtual display of its own and in a
# network namespace of its own: over the empty list it says what was seen
# and what to check, and -v prints the counts on standard error every 10 s.
# Saves the screenshot. Needs root for the namespace (else skipped, 77).
set -euo pipefail
program=$1
out=${2:-$(mktemp -d)}
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "skipped: the network namespace needs root"; exit 77; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "skipped: Xvfb, xdotool or ImageMagick missing"; exit 77; }
mkdir -p "$out"
. "$(dirname "$0")/work_folder.sh"

own_x_display
stand_in_game "$work/game"
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config" WINEPREFIX="$work/wine"

"$(dirname "$0")/in_netns.sh" "$program" --game-dir "$work/game" -i lo -v 2>"$work/err" &
pids+=($!)
win=
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Vantorel' 2>/dev/null | head -n1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window: $(cat "$work/err")"
# Past the 10 s of the first count.
for _ in $(seq 150); do
  grep -q ' frames captured' "$work/err" && break
  sleep 0.1
done
import -window "$win" "$out/empty-list.png"
counts="vantorel: 0 frames captured, 0 dropped by the kernel, 0 UDP replies from port 8911, 0 Giants replies, 0 servers; game 1.400"
grep -qx "$counts" "$work/err" || fail "no counts on standard error: $(cat "$work/err")"

# The line and the empty state's buttons are drawn at the top of the list
# area, and nothing below them down to the action bar (33 pixels high).
lit() {
  convert "$out/empty-list.png" -crop "$1" +repage -fill white +opaque black -colorspace gray \
    -format '%[fx:mean]' info:
}
top=$(lit 785x100+0+41) below=$(lit 785x207+0+261)
echo "empty list: $top of its top lit, $below below ($out/empty-list.png)"
awk -v t="$top" -v b="$below" 'BEGIN { exit !(t > 0.03 && b == 0) }' ||
  fail "the empty list's line is not where it belongs: $top at the top, $below below"
echo "empty list ok"
