#!/usr/bin/env bash
# The program's command line as a user meets it: mistakes give one line on
# standard error and status 2, -D lists adapters, --json reads a capture file,
# a window that cannot open says why, Qt's own options go to Qt.
set -euo pipefail
program=$1
sample=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

for args in "--bogus" "-i" "stray" "--seconds 5" "--json --seconds zero" "-i lo -r x.pcap" \
            "--demo --json" "--json=yes" "--json --seconds=0" "-ilo -r-" "-- -D"; do
  set +e
  err=$("$program" $args 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "'$args' exited with $status, not 2"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$args' printed more than one line: $err"
  [[ "$err" == vantorel:* ]] || fail "'$args' printed: $err"
done

help=$("$program" -h)
for part in '-r FILE' 'Exit status' '130' 'WINEPREFIX'; do
  grep -q -- "$part" <<<"$help" || fail "-h lacks $part"
done
"$program" --version | grep -q '^vantorel [0-9]' || fail "--version"

set +e
adapters=$("$program" -D 2>/dev/null)
status=$?
set -e
if [ "$status" -eq 0 ]; then
  [ -n "$adapters" ] || fail "-D succeeded without listing anything"
  # Numbered from 1 as tcpdump numbers them: "1.eth0 (description) [Up, Running]".
  n=0
  while IFS= read -r entry; do
    n=$((n + 1))
    [[ "$entry" =~ ^$n\.[^\ ]+(\ \(.*\))?(\ \[[A-Za-z ,]+\])?$ ]] || fail "-D line $n: $entry"
  done <<<"$adapters"
  ! grep -qE '^[0-9]+\.(nflog|nfqueue|dbus)' <<<"$adapters" || fail "-D lists pseudo devices: $adapters"
  # -i takes the numbers of -D; one past the end is a command line mistake.
  set +e
  err=$("$program" -i $((n + 1)) --json --seconds 1 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" -eq 2 ] && [ "$err" = "vantorel: no adapter number $((n + 1)) (-D lists them)" ] ||
    fail "-i $((n + 1)) of $n adapters: status $status, $err"
else
  [ "$status" -eq 1 ] || fail "-D exited with $status"
fi

# In a network namespace of its own (root only) the adapters are known:
# lo, then "any"; -i 2 captures on "any" through the helper, with -v counts.
netns=$(dirname "$0")/in_netns.sh
if [ "$(id -u)" -eq 0 ]; then
  listed=$("$netns" "$program" -D)
  [ "$listed" = $'1.lo [Up, Running, Loopback]\n2.any (Pseudo-device that captures on all interfaces) [Up, Running]' ] ||
    fail "-D in a namespace with lo alone: $listed"
  counts=$(WINEPREFIX=$(mktemp -d) "$netns" "$program" -i 2 --json --seconds 1 -v 2>&1 >/dev/null | tail -n1)
  [ "$counts" = "vantorel: 0 frames captured, 0 dropped by the kernel, 0 UDP replies from port 8911, 0 Giants replies, 0 servers; no game found" ] ||
    fail "-i 2 (any) in a silent namespace: $counts"
fi

json=$(WINEPREFIX=$(mktemp -d) "$program" --json -r "$sample" 2>/dev/null)
count=$(grep -o '"GameName":"giants"' <<<"$json" | wc -l)
[ "$count" -eq 12 ] || fail "the sample gave $count servers, not 12"
grep -q '"State":"Outdated"' <<<"$json" || fail "the server that fell silent is not outdated"
! grep -q 'quake3' <<<"$json" || fail "the other game's reply reached the table"

# A window without a display says so in one line and exits 1, rather than
# letting Qt abort.
for args in "" "--demo" "-r $sample"; do
  set +e
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" $args 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "'$args' without a display exited with $status, not 1"
  [ "$err" = "vantorel: no display (DISPLAY/WAYLAND_DISPLAY unset); use --json for a headless run" ] ||
    fail "'$args' without a display printed: $err"
done
# A display that is named but cannot be reached (a stale DISPLAY) is the same
# one line with Qt's reason, not Qt's abort.
for args in "" "--demo" "-r $sample"; do
  set +e
  err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=/nonexistent/vantorel:0 "$program" $args 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "'$args' on an unreachable display exited with $status, not 1"
  [ "$err" = "vantorel: cannot open a window: could not connect to display /nonexistent/vantorel:0; use --json for a headless run" ] ||
    fail "'$args' on an unreachable display printed: $err"
done

# Qt's own options reach Qt: -platform offscreen opens the window with no
# display at all, and a signal then ends it in order.
errors=$(mktemp)
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$program" -platform offscreen -style fusion -reverse --demo 2>"$errors" &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || fail "-platform offscreen --demo ended early: $(cat "$errors")"
kill -TERM "$pid"
set +e
wait "$pid"
status=$?
set -e
[ "$status" -eq 0 ] || fail "-platform offscreen --demo ended with $status: $(cat "$errors")"
! grep -q 'unknown option' "$errors" || fail "Qt's options were refused: $(cat "$errors")"
rm -f "$errors"

set +e
err=$("$program" --json -r /nonexistent/capture.pcap 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 1 ] || fail "an unreadable capture file exited with $status, not 1"
[ "$(grep -o /nonexistent/capture.pcap <<<"$err" | wc -l)" -eq 1 ] ||
  fail "the unreadable file is not named once: $err"
echo "command line ok"
