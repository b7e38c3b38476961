# shellcheck shell=bash
# Sourced by end-to-end scripts that drive the real window with xdotool.
# Each step waits for what it needs to see (a window, a menu, the list
# drawn anew), never for a fixed time: on a loaded machine the program may
# take seconds to handle a click. The program's run is `pid`.
declare -F fail >/dev/null || fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# An X client that does not return within half a minute counts as failed:
# a wait then goes on or fails with its message rather than hanging.
x() { timeout 30 "$@"; }

# Runs the command until it succeeds, for up to a minute; else fails,
# saying what did not come.
wait_until() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what did not come within 60 s; $(what_is_shown)"
    sleep 0.1
  done
}

# For a failure's message: whether the program runs, and its windows shown;
# the end of its standard error, when the script names that file in
# `program_err`.
what_is_shown() {
  local id names=
  if ! kill -0 "${pid:-}" 2>/dev/null; then
    echo "the program has ended${program_err:+: $(tail -n 20 "$program_err" 2>/dev/null)}"
    return
  fi
  for id in $(x xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    names+=" \"$(x xdotool getwindowname "$id" 2>/dev/null)\""
  done
  echo "the program's windows shown:${names:- none}"
}

# The first visible window whose name matches; nothing when there is none.
visible_window() { x xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }

window_shown() { [ -n "$(visible_window "$1")" ]; }
window_gone() { ! window_shown "$1"; }

# Waits for a visible window whose name matches; prints its id.
window() {
  wait_until "a window \"$1\"" window_shown "$1"
  visible_window "$1"
}

# Whether the keyboard's input goes to window $1. Without a window manager
# the main window never holds it (keys go where the pointer is); a dialog
# takes it once the program has seen it shown.
has_focus() { [ "$(x xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Waits for a visible window whose name matches to take the keyboard;
# prints its id. Keys sent before would go to a window the dialog blocks.
focused_window() {
  local id
  id=$(window "$1") || exit 1
  wait_until "the keyboard's focus on \"$1\"" has_focus "$id"
  echo "$id"
}

# Waits for the program's main window, named NAME; prints its id. The
# splash carries the program's name too.
main_window() {
  wait_until "a window \"$1\"" main_window_shown "$1"
  the_main_window "$1"
}
main_window_shown() { [ -n "$(the_main_window "$1")" ]; }
the_main_window() {
  local id
  for id in $(x xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    x xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q UTILITY || { echo "$id"; return; }
  done
}

# The program's open menus: its visible windows that bypass the window
# manager, tooltips left out.
menus() {
  local id
  for id in $(x xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    x xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    x xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && continue
    echo "$id"
  done
}
menu_open() { [ -n "$(menus)" ]; }
no_menu_open() { [ -z "$(menus)" ]; }

# Right-clicks at X Y of the window and waits for the menu. The list opens
# one only over a server, so the click is repeated while the list has none
# drawn there yet.
open_menu() {
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    x xdotool mousemove --window "$1" "$2" "$3" click 3
    for _ in $(seq 20); do
      menu_open && return 0
      sleep 0.1
    done
  done
  fail "no menu at $2,$3 within 60 s"
}

# Picks the open menu's item reached with the keys given, and waits for the
# menu to close.
menu_keys() {
  x xdotool key "$@"
  wait_until "the menu's close" no_menu_open
}

# Whether the program's splash has faded out (a utility window no longer
# shown). The splash lies over the list in a picture until then, as nothing
# here stacks or composites windows.
splash_gone() {
  local id
  for id in $(x xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    x xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q UTILITY && return 1
  done
  return 0
}

# A checksum of the part of the window at GEOMETRY (WxH+X+Y) as shown.
picture_of() {
  x import -window "$1" png:- 2>/dev/null | convert png:- -crop "$2" +repage rgb:- | md5sum
}

# Clicks at X Y and waits until the part of the window at GEOMETRY shows
# something else: a view button's list is drawn on the next redraw, and the
# menu opens on the servers as drawn.
click_and_wait_for_change() {
  local shown=$1 part=$4 before
  before=$(picture_of "$shown" "$part")
  x xdotool mousemove --window "$shown" "$2" "$3" click 1
  wait_until "a new picture at $part after the click at $2,$3" \
    picture_differs "$shown" "$part" "$before"
}
picture_differs() { [ "$(picture_of "$1" "$2")" != "$3" ]; }

# Whether the program's run has ended.
program_ended() { ! kill -0 "$pid" 2>/dev/null; }
