#!/usr/bin/env bash
# A 1.499 game (a stand-in folder whose Giants.exe carries that version)
# and servers at 1.499, 1.400, 1.498 and 1.500: headless, only the 1.499
# servers are Open; in a window, the "Open" view shows just their two bands
# and "All" shows the others too, labelled older or newer. The screenshots
# are kept in the output folder.
set -euo pipefail
program=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
. "$(dirname "$0")/work_folder.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$(dirname "$0")/version_game.py" "$work/game" "$work/versions.pcap"
export XDG_CONFIG_HOME="$work/config" WINEPREFIX="$work/wine"

json=$("$program" --json -r "$work/versions.pcap" --game-dir "$work/game" -v 2>"$work/err")
grep -q '; game 1.499$' "$work/err" || fail "-v names no game 1.499: $(cat "$work/err")"
python3 - "$json" <<'PY' || fail "wrong states: $json"
import json, sys
doc = json.loads(sys.argv[1])
states = {s["GameVer"] + " " + s["HostName"]: s["State"] for s in doc["servers"]}
assert states == {"1.499 Today's Arena": "Open", "1.499 Kabuto Klub": "Open",
                  "1.400 Old Faithful": "Closed", "1.498 Last Year's Patch": "Closed",
                  "1.500 Tomorrow's Build": "Closed"}, states
assert doc["installation"]["GameVersion"] == "1.499", doc["installation"]
PY

own_x_display

"$program" -r "$work/versions.pcap" --game-dir "$work/game" 2>"$work/window-err" &
pid=$!
pids+=("$pid")
. "$(dirname "$0")/window_waits.sh"
program_err="$work/window-err"
win=$(main_window '^Vantorel')
# Both pictures are drawn after the whole replay is in the table (the title
# says so) and the splash has gone: each view button redraws the list.
wait_until "the replay's end in the title" window_shown '^Vantorel - replay finished$'
wait_until "the splash's end" splash_gone
list=785x400+0+41
click_and_wait_for_change "$win" 348 20 "$list"   # All
import -window "$win" "$out/all.png"
click_and_wait_for_change "$win" 204 20 "$list"   # Open
import -window "$win" "$out/open.png"

# Below the top panel, bands of 80 pixels: in "Open" two, in "All" five.
lit() {
  convert "$1" -crop "$2" +repage -fill white +opaque black -colorspace gray -format '%[fx:mean]' info:
}
second=$(lit "$out/open.png" 785x80+0+121)
third=$(lit "$out/open.png" 785x240+0+201)
fifth=$(lit "$out/all.png" 785x80+0+361)
echo "open view: second band ${second}, below it ${third}; all view: fifth band ${fifth} ($out)"
awk -v a="$second" -v b="$third" -v c="$fifth" 'BEGIN { exit !(a > 0.05 && b < 0.001 && c > 0.05) }' ||
  fail "the Open view does not show just the two 1.499 servers (see $out)"
echo "game version list ok"
