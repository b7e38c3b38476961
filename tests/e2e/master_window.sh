#!/usr/bin/env bash
# The window with "Ask the community server list" ticked in "Options",
# against a stand-in list on loopback that names two fake servers that
# answer and one that does not, in a network namespace of its own and on a
# virtual display of its own. Saves screenshots of the window before and
# after, and of the dialog; checks that the list got drawn and that the
# tick was kept. Exit 77 (skipped) without a namespace or without Xvfb.
set -euo pipefail
program=$1
out=${2:-$(mktemp -d)}
tests=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

# A mount namespace too, for the display's socket folder.
. "$(dirname "$0")/own_network.sh" --mount -- "$@"
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
# The list may name only addresses a game server can have: the stand-ins
# live on a private network of the namespace's own, not on loopback.
ip route add local 10.77.0.0/24 dev lo
own_x_socket_folder || { echo "SKIP: cannot give the display a socket folder of its own"; exit 77; }
mkdir -p "$out"

own_x_display -nolock
stand_in_servers --bind 10.77.0.2 --bind 10.77.0.3 --game-port-offset 10800 \
  --silent 10.77.0.4 --players 3
cp "$tests/data/master/lan.json" "$work/servers.json"
stand_in_community_list

# A game folder, and settings that keep the stand-in list's address with
# the tick still off.
stand_in_game "$work/game"
mkdir -p "$work/config/vantorel"
printf '[community]\nask=false\naddress=http://127.0.0.1:%s/api/servers\n' "$port" \
  >"$work/config/vantorel/vantorel.conf"
export XDG_CONFIG_HOME="$work/config" WINEPREFIX="$work/wine"

"$program" --game-dir "$work/game" 2>"$work/err" &
app=$!
pids+=($app)
win=
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Vantorel' 2>/dev/null | head -n1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window: $(cat "$work/err")"
sleep 2
import -window "$win" "$out/before.png"

xdotool mousemove --window "$win" 36 20 click 1   # Options
dialog=
for _ in $(seq 50); do
  dialog=$(xdotool search --onlyvisible --name '^Options$' 2>/dev/null | head -n1) && [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "the options dialog did not open"
sleep 0.5
xdotool mousemove --window "$dialog" 24 247 click 1   # Ask the community server list
sleep 0.3
import -window "$dialog" "$out/options.png"
xdotool mousemove --window "$dialog" 108 428 click 1  # OK
sleep 8   # the list, the answers, and the silent server's retries
import -window "$win" "$out/community-open.png"
xdotool mousemove --window "$win" 348 20 click 1  # All: the listed one plays 1.498, Closed here
sleep 0.6
import -window "$win" "$out/community.png"

# The list area under the top panel is drawn now and was not before.
lit() {
  convert "$1" -crop 785x460+0+41 +repage -fill white +opaque black -colorspace gray \
    -format '%[fx:mean]' info:
}
before=$(lit "$out/before.png") after=$(lit "$out/community.png")
echo "list area drawn: $before before, $after after the tick ($out)"
awk -v b="$before" -v a="$after" 'BEGIN { exit !(a > 0.04 && a > b + 0.03) }' ||
  fail "the list did not fill: $before before, $after after"

# Closed by a signal, the window keeps the tick for the next start.
kill -TERM "$app"
wait "$app" || true
grep -qx 'ask=true' "$work/config/vantorel/vantorel.conf" ||
  fail "the tick was not kept: $(cat "$work/config/vantorel/vantorel.conf")"
grep -q "community server list" "$work/err" && fail "a failure line: $(cat "$work/err")"
echo "community list in the window ok"
