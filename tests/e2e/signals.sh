#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP as the real program meets them: a box open at
# the start (a capture file that is not there, on a machine without the
# game) closes and the program ends with status 0 (no busy loop); a headless
# --json run prints the table it has, then exits with 128 + the signal's
# number.
set -euo pipefail
program=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to $2 seconds for process $1 to end: long enough for a loaded
# machine, short enough to tell a program that stays.
ends_within() {
  local deadline=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# No game anywhere: an empty Wine prefix and home, the program outside a
# game folder.
mkdir -p "$work/home"
export WINEPREFIX=$work/home HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# A display of our own: Xvfb picks a free number itself, so that runs side by
# side do not race for one.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
# Killed outright: a server left waiting on a client must not hold up the end.
trap 'kill -KILL "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")

box_open() { xdotool search --name '^Error$' >/dev/null 2>&1; }
for signal in TERM INT HUP; do
  "$program" -r "$work/none.pcap" 2>"$work/window.txt" &
  pid=$!
  deadline=$((SECONDS + 60))
  until box_open; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its box: $(cat "$work/window.txt")"
    ((SECONDS < deadline)) || {
      kill -KILL "$pid" 2>/dev/null || true
      fail "no \"Cannot Open Capture File\" box within 60 s: $(cat "$work/window.txt")"
    }
    sleep 0.1
  done
  kill -"$signal" "$pid"
  if ! ends_within "$pid" 30; then
    # It may end in the meantime: its CPU then reads as nothing.
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
    sleep 1
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo "$before")
    kill -KILL "$pid"
    fail "SIG$signal left the box open for 30 s, using $((after - before)) ticks of CPU a second"
  fi
  set +e
  wait "$pid"
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "SIG$signal at the box: status $status, not 0: $(cat "$work/window.txt")"
done

# Headless, reading standard input from a pipe that stays open. The capture
# hands frames on a buffer (64 kB) at a time; the sample's frames twice over
# are more than that buffer, the stream's and the pipe's together, so once
# the writing is done the first buffer of replies is in the table.
for case in INT:130 TERM:143 HUP:129; do
  signal=${case%:*}
  expected=${case#*:}
  rm -f "$work/pipe"
  mkfifo "$work/pipe"
  "$program" --json -r - <"$work/pipe" >"$work/out.json" 2>"$work/err.txt" &
  pid=$!
  exec 3>"$work/pipe"
  { cat "$sample"; tail -c +25 "$sample"; } >&3
  kill -"$signal" "$pid"
  # The capture notices the stop when its read of the pipe returns.
  exec 3>&-
  ends_within "$pid" 60 || {
    kill -KILL "$pid" 2>/dev/null || true
    fail "--json on SIG$signal did not end"
  }
  set +e
  wait "$pid"
  status=$?
  set -e
  [ "$status" -eq "$expected" ] || fail "--json on SIG$signal exited $status, not $expected: $(cat "$work/err.txt")"
  grep -q '^{"servers":\[{.*"GameName":"giants"' "$work/out.json" ||
    fail "--json on SIG$signal printed no table: $(head -c 300 "$work/out.json")"
done
# Under nohup SIGHUP stays ignored; SIGTERM still ends the run in order.
# SIGHUP comes first (the lower number is taken first when both wait), so
# a run that heeded it would end with 129, not 143.
rm -f "$work/pipe"
mkfifo "$work/pipe"
nohup "$program" --json -r - <"$work/pipe" >"$work/out.json" 2>"$work/err.txt" &
pid=$!
exec 3>"$work/pipe"
{ cat "$sample"; tail -c +25 "$sample"; } >&3
kill -HUP "$pid"
kill -TERM "$pid"
exec 3>&-
ends_within "$pid" 60 || {
  kill -KILL "$pid" 2>/dev/null || true
  fail "--json under nohup did not end on SIGTERM"
}
set +e
wait "$pid"
status=$?
set -e
[ "$status" -ne 129 ] || fail "SIGHUP ended a run under nohup"
[ "$status" -eq 143 ] || fail "--json under nohup exited $status on SIGTERM, not 143: $(cat "$work/err.txt")"
grep -q '"GameName":"giants"' "$work/out.json" || fail "--json under nohup printed no table"
echo "signals ok"
