#!/usr/bin/env bash
# The adapter of a live capture goes away: a veth that this script makes and
# deletes, inside the network namespace of tests/e2e/in_netns.sh.
#   --json: prints the table it has, then one line on standard error naming
#           the adapter, and exits 1.
#   window: names the lost adapter in its title, sits still while it is gone
#           (its CPU time over 10 s is printed), and captures again once an
#           interface of that name is back; a helper that ends while the
#           adapter is there is named as a failed capture, not a lost
#           adapter, and capture starts again.
set -euo pipefail
program=$1
sample=$2
here=$(cd "$(dirname "$0")" && pwd)
[ "${VANTOREL_IN_NETNS:-}" = 1 ] || exec "$here/in_netns.sh" "$0" "$@"

fail() { echo "FAIL: $*" >&2; exit 1; }
. "$here/work_folder.sh"
trap 'cleanup; ip link del vt-gone0 2>/dev/null || true' EXIT

veth_up() {
  ip link add vt-gone0 type veth peer name vt-gone0p
  ip link set vt-gone0 up
  ip link set vt-gone0p up
}
# A reply from the sample, sent out of the peer so that it arrives on vt-gone0.
send_reply() { python3 "$here/send_reply.py" "$sample" vt-gone0p; }
# Waits up to $2 tenths of a second for command $1 to succeed.
within() {
  for _ in $(seq "$2"); do eval "$1" && return 0; sleep 0.1; done
  eval "$1"
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

mkdir -p "$work/game/bin" "$work/home"
chmod 700 "$work/home"
truncate -s 1630208 "$work/game/Giants.exe"
truncate -s 1 "$work/game/bin/worldlist.bin"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config WINEPREFIX=$work/home
export XDG_RUNTIME_DIR=$work/home

# --- headless ---------------------------------------------------------------
veth_up
"$program" --json --game-dir "$work/game" -i vt-gone0 --seconds 60 \
  >"$work/out.json" 2>"$work/err.txt" &
pid=$!
pids+=("$pid")
within "pgrep -P $pid -f vantorel-capture >/dev/null" 50 || fail "--json started no capture helper"
# The helper captures once its packet socket is open (this namespace has no
# other); a loaded machine may take a while to get there. Then a few copies
# of the reply, in case the kernel filter went on just after the first.
within "[ \$(wc -l </proc/net/packet) -gt 1 ]" 100 || fail "the capture helper opened no capture"
for _ in 1 2 3; do sleep 0.2; send_reply; done
sleep 0.5
ip link del vt-gone0
within "! kill -0 $pid 2>/dev/null" 100 || fail "--json still runs 10 s after its adapter went away"
set +e
wait "$pid"
status=$?
set -e
[ "$status" -eq 1 ] || fail "--json exited $status, not 1, when its adapter went away"
grep -q '^{"servers":\[{.*"GameName":"giants"' "$work/out.json" ||
  fail "--json printed no table before failing: $(head -c 300 "$work/out.json")"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "--json said more than one line: $(cat "$work/err.txt")"
grep -q '^vantorel: adapter "vt-gone0" is gone: .' "$work/err.txt" ||
  fail "--json did not name the adapter: $(cat "$work/err.txt")"
echo "headless: $(cat "$work/err.txt")"

# --- window -----------------------------------------------------------------
# The display's socket folder is this mount namespace's own (in_netns.sh
# gave it one).
own_x_socket_folder
own_x_display -nolock
title_is() { xdotool search --name "$1" >/dev/null 2>&1; }
helper_runs() { pgrep -P "$pid" -f 'vantorel-capture -i vt-gone0' >/dev/null; }

veth_up
"$program" --game-dir "$work/game" -i vt-gone0 >/dev/null 2>"$work/window.txt" &
pid=$!
pids+=("$pid")
within "title_is '^Vantorel$' && helper_runs" 100 || fail "the window did not start capturing: $(cat "$work/window.txt")"
ip link del vt-gone0
within "title_is '^Adapter \"vt-gone0\" is gone: .'" 50 ||
  fail "the window's title does not name the lost adapter"
helper_runs && fail "a capture helper still runs without its adapter"
before=$(ticks "$pid")
sleep 10
after=$(ticks "$pid")
echo "window: $((after - before)) ticks of CPU ($(getconf CLK_TCK) a second) in 10 s without its adapter"
# A capture that spun would take most of the 1,000 ticks.
[ $((after - before)) -lt 200 ] || fail "the window spins while its adapter is gone"

veth_up
within "helper_runs && title_is '^Vantorel$'" 50 ||
  fail "capture did not resume when vt-gone0 came back: $(cat "$work/window.txt")"
# The title can change before the line reaches the file.
within "grep -q 'capturing on vt-gone0 again' '$work/window.txt'" 50 ||
  fail "no word of the resumed capture: $(cat "$work/window.txt")"

# The helper ends while its adapter is still there: the title does not call
# the adapter gone, and capture starts again.
helper=$(pgrep -P "$pid" -f 'vantorel-capture -i vt-gone0')
kill "$helper"
within "title_is '^Adapter \"vt-gone0\" could not be read: .'" 50 ||
  fail "the window's title does not say that the capture failed: $(cat "$work/window.txt")"
within "helper_runs && title_is '^Vantorel$'" 50 ||
  fail "capture did not start again after its helper ended: $(cat "$work/window.txt")"
[ "$(pgrep -P "$pid" -f 'vantorel-capture -i vt-gone0')" != "$helper" ] ||
  fail "the ended helper is still the one that runs"
echo "adapter vanishing ok"
