#!/usr/bin/env bash
# A user without capture rights starts a live capture: the program says
# why (libpcap's reason) and what to do (the setcap command for the
# helper's real path, or the package), on standard error with --json and in
# the "Cannot Open Adapter" box of the window. The program and its helper
# are copied to a folder of their own, so that the helper's path is known;
# as root they run as nobody, the helper's copy without the right.
#   without_capture_rights.sh PROGRAM HELPER [SCREENSHOT_DIR]
set -euo pipefail
program=$1
helper=$2
shots=${3:-}
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
elif grep -q '^CapEff:.*[^0]' /proc/self/status; then
  echo "skipped: this user holds capabilities and is not root" >&2
  exit 77
fi
chmod 755 "$work"
cp "$program" "$work/vantorel"
cp "$helper" "$work/vantorel-capture"
mkdir -p "$work/game/bin" "$work/home"
truncate -s 1630208 "$work/game/Giants.exe"
truncate -s 1 "$work/game/bin/worldlist.bin"
[ "$(id -u)" -ne 0 ] || chown 65534:65534 "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config WINEPREFIX=$work/home
export XDG_RUNTIME_DIR=$work/home

advice="  sudo setcap cap_net_raw=eip $work/vantorel-capture"

# --- headless ---------------------------------------------------------------
set +e
"${as_user[@]}" "$work/vantorel" --json --game-dir "$work/game" -i lo --seconds 1 \
  >"$work/out.json" 2>"$work/err.txt"
status=$?
set -e
[ "$status" -eq 1 ] || fail "--json without capture rights exited $status, not 1"
head -1 "$work/err.txt" |
  grep -q '^vantorel: Cannot Open Adapter "lo": lo: .*Operation not permitted' ||
  fail "--json names no reason: $(cat "$work/err.txt")"
grep -qxF -- "$advice" "$work/err.txt" || fail "--json gives no setcap command: $(cat "$work/err.txt")"
grep -q 'install the vantorel package' "$work/err.txt" ||
  fail "--json does not name the package: $(cat "$work/err.txt")"
echo "headless:"
cat "$work/err.txt"

# --- window -----------------------------------------------------------------
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")
"${as_user[@]}" "$work/vantorel" --game-dir "$work/game" -i lo >/dev/null 2>"$work/window.txt" &
pid=$!
box=
for _ in $(seq 100); do
  box=$(xdotool search --name '^Error$' 2>/dev/null | head -1) && [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { kill "$pid"; fail "no Error box within 10 s: $(cat "$work/window.txt")"; }
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  sleep 0.5
  import -window "$box" "$shots/cannot-open-adapter.png"
  echo "the box: $shots/cannot-open-adapter.png"
fi
# The window tells the same on standard error as it shows in the box.
grep -q '^vantorel: Cannot Open Adapter "lo": lo: .*Operation not permitted' "$work/window.txt" &&
  grep -qxF -- "$advice" "$work/window.txt" ||
  { kill "$pid"; fail "the window names no reason or command: $(cat "$work/window.txt")"; }
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "without capture rights ok"
