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

. "$here/window_waits.sh"
program_err="$work/err.txt"

click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }
# Closes the window as its close button would and waits for the program.
quit() {
  "$here/close_window.py" "$1"
  wait_until "the program's end after its window closed" program_ended
  wait "$pid" || fail "the program ended with status $?: $(cat "$work/err.txt")"
  pid=
}
# "History..." on watch button k (0, 1): the window it opens names the
# server; it is closed again, so that it covers no button.
history_of_button() {
  open_menu "$main" $((424 + 88 * $1)) 20
  xdotool mousemove_relative 20 10 click 1
  local id
  id=$(window '^History of ')
  xdotool getwindowname "$id"
  "$here/close_window.py" "$id"
  wait_until "the history window's close" window_gone '^History of '
}
# The first band's line with the server's name: another view shows
# another server there.
first_name=600x24+80+42

# First run: the first open server's menu, then the first closed one's.
"$program" -r "$sample" --game-dir "$work/game" 2>"$work/err.txt" &
pid=$!
main=$(main_window '^Vantorel$')
click "$main" 204 20                  # Open, the view a first start shows
open_menu "$main" 400 70
menu_keys Down Down Return            # Watch this game
click_and_wait_for_change "$main" 252 20 "$first_name"   # Closed
open_menu "$main" 400 70
menu_keys Down Down Return
click "$main" 36 20                   # Options
options=$(window '^Options$')
click "$options" 24 80                # Show player ping
click "$options" 108 428              # OK
wait_until "the options' close" window_gone '^Options$'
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
main=$(main_window '^Vantorel$')
xdotool search --name '^Error$' >/dev/null 2>&1 && fail "an error box at the second start"
grep -q 'the game was not found' "$work/err.txt" && fail "the kept game folder was not used"
# The picture is taken once the splash has faded: before, it lies over the list.
wait_until "the splash's end" splash_gone
[ -z "$shots" ] || { mkdir -p "$shots"; import -window "$main" "$shots/settings-restored.png"; }
[ "$(history_of_button 0)" = "History of $first" ] || fail "the first button is not $first"
[ "$(history_of_button 1)" = "History of $second" ] ||
  fail "the second button is not $second"
click "$main" 36 20
options=$(focused_window '^Options$')
[ -z "$shots" ] || import -window "$options" "$shots/options-restored.png"
xdotool key Escape
wait_until "the options' close" window_gone '^Options$'
quit "$main"
[ "$(sed -n 's/^addresses=//p' "$conf")" = "$watches" ] ||
  fail "the second run did not have the watches back: $(cat "$conf")"
grep -qx 'showPing=true' "$conf" || fail "the second run did not have the option back"
echo "kept: watches $watches, showPing=true, game folder $work/game"
