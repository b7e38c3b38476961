#!/usr/bin/env bash
# A --demo run in the real window, used as a user tries it out: the Servers
# dialog opened, a server added, the dialog closed, a game watched from the
# server menu, its history's save dialog opened and left, the window
# closed. Neither $HOME nor $XDG_CONFIG_HOME (each
# holding a user's list and settings) may change in any file.
# Usage: demo_leaves_home.sh PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail
program=$(realpath "$1")
shots=${2:-}
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
    { echo "skipped: Xvfb or xdotool missing" >&2; exit 77; }
  exec "$(dirname "$0")/own_display.sh" "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/work_folder.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A user with a list and settings of their own, in both places.
export HOME=$work/home XDG_CONFIG_HOME=$work/config
unset WINEPREFIX
for config in "$HOME/.config" "$XDG_CONFIG_HOME"; do
  mkdir -p "$config/vantorel"
  printf '# mine\n192.0.2.7\n' >"$config/vantorel/servers"
  printf '[watches]\naddresses=192.0.2.8\n' >"$config/vantorel/vantorel.conf"
done
# Caches of the libraries under the window (fonts, shaders) are theirs.
export XDG_CACHE_HOME=$work/cache
# Every file and folder with its size, time and content.
state() {
  (cd "$work" && find home config -printf '%y %s %T@ %p\n' | sort &&
    find home config -type f -exec sha256sum {} + | sort)
}
before=$(state)

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() {
  local id=
  for _ in $(seq 100); do
    id=$(visible "$1") || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window \"$1\" within 10 s: $(cat "$work/err.txt")"
}
click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; sleep 0.5; }

"$program" --demo 2>"$work/err.txt" &
pid=$!
pids+=("$pid")
main=$(wait_for '^Vantorel \(demo\)$')
# The splash lies over the list until it has faded.
sleep 3.5
# The Servers button sits at the window's right edge, whatever its width.
width=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^WIDTH=//p')
click "$main" $((width - 37)) 20      # Servers
dialog=$(wait_for '^Servers to ask$')
xdotool type --delay 20 '198.51.100.4:8912'
xdotool key Return; sleep 0.5         # Add
[ -z "$shots" ] || { mkdir -p "$shots"; import -window root "$shots/demo-servers.png"; }
click "$dialog" 259 255               # Close
click "$main" 204 20                  # Open
click "$main" 400 70 3                # the first open server's menu
xdotool key Down Down Return; sleep 0.5   # Watch this game
[ -z "$shots" ] || import -window root "$shots/demo-watched.png"
click "$main" 424 20 3                # the watch button's menu
xdotool mousemove_relative 20 10 click 1; sleep 0.5   # History...
history=$(wait_for '^History of ')
click "$history" 500 360              # Save as CSV...
wait_for '^Save as CSV' >/dev/null
sleep 0.5
[ -z "$shots" ] || import -window root "$shots/demo-save.png"
xdotool key Escape; sleep 0.5
"$here/close_window.py" "$history"; sleep 0.3
"$here/close_window.py" "$main"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the demo did not end when its window closed"
wait "$pid" || fail "the demo ended with status $?: $(cat "$work/err.txt")"

after=$(state)
[ "$before" = "$after" ] ||
  fail "the demo changed the user's files: $(diff <(echo "$before") <(echo "$after") || true)"
echo "the demo left \$HOME and \$XDG_CONFIG_HOME as they were"
