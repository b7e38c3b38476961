#!/usr/bin/env bash
# Runs a command on a virtual display of its own and ends the display with
# it. Xvfb picks a free display number itself (-displayfd), so that tests
# run side by side never race for one as `xvfb-run -a` can.
# Usage: own_display.sh [-s "XVFB OPTIONS"] COMMAND [ARGUMENTS...]
set -euo pipefail
options="-screen 0 1024x768x24 -nolisten tcp"
if [ "${1:-}" = -s ]; then
  options=$2
  shift 2
fi
command -v Xvfb >/dev/null || { echo "skipped: Xvfb missing" >&2; exit 77; }
number=$(mktemp)
log=$(mktemp)
# shellcheck disable=SC2086  # the options are words for Xvfb
Xvfb -displayfd 5 $options 5>"$number" 2>"$log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$number" "$log"' EXIT
for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
[ -s "$number" ] || { echo "Xvfb did not start: $(cat "$log")" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$number")
status=0
"$@" || status=$?
exit "$status"
