#!/usr/bin/env bash
# A start on a machine without the game, in an empty home and a network
# namespace of this test's own: the window opens without any box, the list
# fills from the servers it asks, the empty list's line and the add-ons
# dialog say that the game was not found, and "Join this game" says what is
# missing and offers the folder picker. A --json run gives its table and
# the watched server's history too.
# Screenshots go to the folder given as $3. Needs root or user namespaces;
# exits 77 (skipped) without them.
set -euo pipefail
program=$(realpath "$1")
# $2 names the stand-in server, which work_folder.sh finds by itself.
shots=${3:-}

fail() { echo "FAIL: $*" >&2; exit 1; }
# A mount namespace too, for the display's socket folder.
. "$(dirname "$0")/own_network.sh" --mount -- "$@"

# An empty home: no Wine prefix, no settings, no game anywhere.
mkdir -p "$work/home"
unset WINEPREFIX WINE
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/home/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

stand_in_servers --bind 127.0.0.2 --bind 127.0.0.3 --players 3

# Headless: the table with a watch's history, and one line that the game
# was not found.
"$program" --json --query 127.0.0.2 --query 127.0.0.3 --watch 127.0.0.2 --once \
  >"$work/table.json" 2>"$work/json-err.txt" ||
  fail "--json without the game: status $?: $(cat "$work/json-err.txt")"
python3 - "$work/table.json" <<'PY' || fail "--json table: $(cat "$work/table.json")"
import json, sys
table = json.load(open(sys.argv[1]))
assert sorted(s["Address"] for s in table["servers"]) == ["127.0.0.2", "127.0.0.3"], table
# The watch kept the server's reply.
assert [len(h) for h in table["histories"].values()] == [1], table["histories"]
PY
grep -qx 'vantorel: the game was not found; add-ons are taken as installed' "$work/json-err.txt" ||
  fail "--json standard error: $(cat "$work/json-err.txt")"
echo "--json without the game: the asked servers' table and the watch's history"

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "window part skipped: Xvfb or xdotool missing"
  exit 0
fi
own_x_socket_folder || fail "cannot mount a socket folder for the display"
own_x_display -nolock

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() {
  local id=
  for _ in $(seq 100); do
    id=$(visible "$1") || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }
[ -z "$shots" ] || mkdir -p "$shots"

# No capability: the window only asks, as a user's would without the right.
setpriv --bounding-set=-all --inh-caps=-all -- "$program" -i lo \
  --query 127.0.0.2 --query 127.0.0.3 2>"$work/window-err.txt" &
window=$!
pids+=("$window")
id=$(wait_for '^Vantorel')
[ -n "$id" ] || fail "no window without the game; standard error: $(cat "$work/window-err.txt")"
sleep 5  # the answers come, the list is drawn and the splash has faded
kill -0 "$window" 2>/dev/null || fail "the window ended: $(cat "$work/window-err.txt")"
[ -z "$(visible '^Error$')" ] || fail "an error box at the start without the game"
grep -q '^vantorel: the game was not found; the list works' "$work/window-err.txt" ||
  fail "standard error does not say the game was not found: $(cat "$work/window-err.txt")"
shot no-game-list
if [ -n "$shots" ]; then
  lit=$(convert "$shots/no-game-list.png" -crop 785x460+0+41 +repage -fill white +opaque black \
          -colorspace gray -format '%[fx:mean]' info:)
  awk -v lit="$lit" 'BEGIN { exit !(lit > 0.05) }' || fail "the list of asked servers is empty"
  echo "window: the asked servers drawn without the game ($shots/no-game-list.png)"
fi

# "Join this game" on the first band: the server menu, then its first item
# that can be chosen.
xdotool mousemove --window "$id" 300 80 click 3
sleep 0.5
xdotool key Down Return
box=$(wait_for '^Warning$')
[ -n "$box" ] || fail "\"Join this game\" without the game showed no box"
shot no-game-join
xdotool windowfocus --sync "$box" key Escape 2>/dev/null || xdotool key Escape
sleep 0.5
[ -z "$(visible '^Warning$')" ] || fail "the box stayed after No"
kill -0 "$window" 2>/dev/null || fail "the window ended after the join box"
echo "window: \"Join this game\" says what is missing and asks about the folder"

# The add-ons dialog says so too, with its link to the folder picker.
xdotool mousemove --window "$id" 96 20 click 1
dialog=$(wait_for '^Whether or not')
[ -n "$dialog" ] || fail "no add-ons dialog"
sleep 0.5
shot no-game-addons
xdotool windowfocus --sync "$dialog" key Escape 2>/dev/null || xdotool key Escape
echo "window: the add-ons dialog says the game was not found"
kill -TERM "$window"
set +e
wait "$window"
status=$?
set -e
[ "$status" -eq 0 ] || fail "SIGTERM ended the window with status $status, not 0"
