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

. "$here/window_waits.sh"
program_err="$work/err.txt"
click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }

"$program" --demo 2>"$work/err.txt" &
pid=$!
pids+=("$pid")
main=$(main_window '^Vantorel \(demo\)$')
# The splash lies over the list until it has faded.
wait_until "the splash's end" splash_gone
# The Servers button sits at the window's right edge, whatever its width.
width=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^WIDTH=//p')
click "$main" $((width - 37)) 20      # Servers
dialog=$(focused_window '^Servers to ask$')
# The dialog's list of servers, below the address field.
servers=280x120+16+112
listed=$(picture_of "$dialog" "$servers")
xdotool type --delay 20 '198.51.100.4:8912'
xdotool key Return                    # Add
wait_until "the added server in the dialog's list" \
  picture_differs "$dialog" "$servers" "$listed"
[ -z "$shots" ] || { mkdir -p "$shots"; import -window root "$shots/demo-servers.png"; }
click "$dialog" 259 255               # Close
wait_until "the Servers dialog's close" window_gone '^Servers to ask$'
click "$main" 204 20                  # Open
open_menu "$main" 400 70              # the first open server's menu
menu_keys Down Down Return            # Watch this game
[ -z "$shots" ] || import -window root "$shots/demo-watched.png"
open_menu "$main" 424 20              # the watch button's menu
xdotool mousemove_relative 20 10 click 1   # History...
history=$(window '^History of ')
click "$history" 500 360              # Save as CSV...
focused_window '^Save as CSV' >/dev/null
[ -z "$shots" ] || import -window root "$shots/demo-save.png"
xdotool key Escape
wait_until "the save dialog's close" window_gone '^Save as CSV'
"$here/close_window.py" "$history"
wait_until "the history window's close" window_gone '^History of '
"$here/close_window.py" "$main"
wait_until "the demo's end after its window closed" program_ended
wait "$pid" || fail "the demo ended with status $?: $(cat "$work/err.txt")"

after=$(state)
[ "$before" = "$after" ] ||
  fail "the demo changed the user's files: $(diff <(echo "$before") <(echo "$after") || true)"
echo "the demo left \$HOME and \$XDG_CONFIG_HOME as they were"
