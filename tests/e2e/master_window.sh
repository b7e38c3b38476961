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

# A network namespace, and a mount namespace so that the display's socket
# folder is ours too: an X server in another network namespace cannot see
# our display's abstract socket, and would take its place in /tmp/.X11-unix.
if [ -z "${VANTOREL_PRIVATE_NETWORK:-}" ]; then
  export VANTOREL_PRIVATE_NETWORK=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n -m "$0" "$@"
  elif unshare -rnm true 2>/dev/null; then
    exec unshare -rnm "$0" "$@"
  fi
  echo "SKIP: no network and mount namespace of our own (needs root or user namespaces)"
  exit 77
fi
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
ip link set lo up
# The list may name only addresses a game server can have: the stand-ins
# live on a private network of the namespace's own, not on loopback.
ip route add local 10.77.0.0/24 dev lo
mkdir -p /tmp/.X11-unix 2>/dev/null || true
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix ||
  { echo "SKIP: cannot give the display a socket folder of its own"; exit 77; }
mkdir -p "$out"

. "$(dirname "$0")/work_folder.sh"

# Xvfb picks a free number and tells it; no lock file: the display is ours.
Xvfb -displayfd 3 -nolock -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
  2>"$work/xvfb.log" &
pids+=($!)
python3 "$tests/fake_server/fake_giants_server.py" --bind 10.77.0.2 --bind 10.77.0.3 \
  --game-port-offset 10800 \
  --silent 10.77.0.4 --players 3 --ready-file "$work/ready" &
pids+=($!)
cp "$tests/data/master/lan.json" "$work/servers.json"
python3 "$tests/common/master_list_server.py" "$work" >"$work/port" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/port" ] && [ -e "$work/ready" ] && [ -s "$work/display" ] && break
  sleep 0.1
done
port=$(head -n1 "$work/port")
[ -n "$port" ] && [ -e "$work/ready" ] || fail "the fake servers did not start"
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")

# A game folder, and settings that keep the stand-in list's address with
# the tick still off.
mkdir -p "$work/game/bin" "$work/config/vantorel"
truncate -s 1630208 "$work/game/Giants.exe"
truncate -s 1 "$work/game/bin/worldlist.bin"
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
