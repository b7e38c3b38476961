#!/usr/bin/env bash
# What is kept between runs, as a user meets it in the real window: start,
# watch two servers from the server menu, tick "Show player ping" in
# Options, close the window; start again without --game-dir: the game
# folder, both watch buttons (in order) and the option are back.
# Usage: settings_kept.sh PROGRAM SAMPLE [SCREENSHOT_FOLDER]
set -euo pipefail
program=$1
sample=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$here/work_folder.sh"
# The program's run of the moment, `pid`, ends with the script too.
pid=
trap 'kill $pid 2>/dev/null || true; cleanup' EXIT

mkdir -p "$work/home"
stand_in_game "$work/game"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config WINEPREFIX=$work/home
conf=$XDG_CONFIG_HOME/vantorel/vantorel.conf
own_x_display

# Waits up to 10 s for a window whose name matches; prints its id.
window() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 | grep . && return 0
    sleep 0.1
  done
  fail "no window \"$1\" within 10 s"
}
click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; sleep 0.5; }
# Closes the window as its close button would and waits for the program.
quit() {
  "$here/close_window.py" "$1"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window closed"
  wait "$pid" || fail "the program ended with status $?: $(cat "$work/err.txt")"
  pid=
}
# "History..." on watch button k (0, 1): the window it opens names the
# server; it is closed again, so that it covers no button.
history_of_button() {
  click "$main" $((424 + 88 * $1)) 20 3
  xdotool mousemove_relative 20 10 click 1
  local id
  id=$(window '^History of ')
  xdotool getwindowname "$id"
  "$here/close_window.py" "$id"
  sleep 0.3
}

# First run: the replay's first round of replies is in after two seconds.
"$program" -r "$sample" --game-dir "$work/game" 2>"$work/err.txt" &
pid=$!
main=$(window '^Vantorel$')
sleep 3
click "$main" 204 20                  # Open
click "$main" 400 70 3                # the first open server's menu
xdotool key Down Down Return; sleep 0.5   # Watch this game
click "$main" 252 20                  # Closed
click "$main" 400 70 3
xdotool key Down Down Return; sleep 0.5
click "$main" 36 20                   # Options
options=$(window '^Options$')
click "$options" 24 80                # Show player ping
click "$options" 108 428              # OK
quit "$main"

[ -f "$conf" ] || fail "no settings file at $conf"
watches=$(sed -n 's/^addresses=//p' "$conf")
first=${watches%%, *}
second=${watches#*, }
[[ $first =~ ^[0-9.]+$ && $second =~ ^[0-9.]+$ && $first != "$second" ]] ||
  fail "two watches were not kept: \"$watches\""
grep -qx 'showPing=true' "$conf" || fail "the ticked option was not kept: $(cat "$conf")"
grep -qx "folder=$work/game/" "$conf" || grep -qx "folder=$work/game" "$conf" ||
  fail "--game-dir was not kept: $(cat "$conf")"

# Second run, without --game-dir: the kept game folder is used, the buttons
# in the same order, the option ticked.
"$program" -r "$sample" 2>"$work/err.txt" &
pid=$!
main=$(window '^Vantorel$')
# The splash is gone after 2.9 s: before, it lies over the list in the
# picture, as nothing here stacks or composites windows.
sleep 3
xdotool search --name '^Error$' >/dev/null 2>&1 && fail "an error box at the second start"
grep -q 'the game was not found' "$work/err.txt" && fail "the kept game folder was not used"
[ -z "$shots" ] || { mkdir -p "$shots"; import -window "$main" "$shots/settings-restored.png"; }
[ "$(history_of_button 0)" = "History of $first" ] || fail "the first button is not $first"
[ "$(history_of_button 1)" = "History of $second" ] ||
  fail "the second button is not $second"
click "$main" 36 20
options=$(window '^Options$')
[ -z "$shots" ] || import -window "$options" "$shots/options-restored.png"
xdotool key Escape; sleep 0.3
quit "$main"
[ "$(sed -n 's/^addresses=//p' "$conf")" = "$watches" ] ||
  fail "the second run did not have the watches back: $(cat "$conf")"
grep -qx 'showPing=true' "$conf" || fail "the second run did not have the option back"
echo "kept: watches $watches, showPing=true, game folder $work/game"
