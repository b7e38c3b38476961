#!/usr/bin/env bash
# A home with two installs (a Lutris prefix and a game copied into ~/.wine):
# the window starts with the first, and the Options dialog lists both with
# how each is started. Its screenshot goes to the folder given as $3.
# Replays a capture file, so nothing is sent.
set -euo pipefail
program=$(realpath "$1")
sample=$(realpath "$2")
shots=${3:-}
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
    { echo "skipped: Xvfb or xdotool missing" >&2; exit 77; }
  exec "$(dirname "$0")/own_display.sh" "$0" "$@"
fi
. "$(dirname "$0")/work_folder.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

home=$work/home
unset WINEPREFIX WINE
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache
game() { mkdir -p "$1/bin"; printf MZ >"$1/Giants.exe"; : >"$1/bin/worldlist.bin"; }
game "$home/Games/giants/drive_c/GOG Games/Giants"
mkdir -p "$home/Games/giants/dosdevices" "$home/.local/share/lutris/games"
cat >"$home/.local/share/lutris/games/giants-1700000000.yml" <<YML
game:
  exe: $home/Games/giants/drive_c/GOG Games/Giants/Giants.exe
  prefix: $home/Games/giants
wine:
  version: lutris-7.2-2-x86_64
YML
game "$home/.wine/drive_c/GOG Games/Giants Citizen Kabuto"

"$program" -r "$sample" 2>"$work/err.txt" &
pids+=($!)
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
main=$(wait_for '^Vantorel')
sleep 1
xdotool mousemove --window "$main" 30 20 click 1   # Options
dialog=$(wait_for '^Options$')
sleep 0.5
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  import -window root "$shots/options-two-installs.png"
  echo "screenshot: $shots/options-two-installs.png"
fi
# The list of installs, opened.
xdotool mousemove --window "$dialog" 150 293 click 1
sleep 0.5
if [ -n "$shots" ]; then
  import -window root "$shots/options-installs-list.png"
  echo "screenshot: $shots/options-installs-list.png"
fi
xdotool key Escape; sleep 0.2
xdotool windowfocus --sync "$dialog" key Escape 2>/dev/null || xdotool key Escape
grep -v '^vantorel: capture' "$work/err.txt" | grep -q 'passed over' &&
  fail "a launcher's file was not read: $(cat "$work/err.txt")"
echo "the Options dialog opened over a home with two installs"
