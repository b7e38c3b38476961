#!/usr/bin/env bash
# Runs a command inside a network namespace of its own, with lo up, so that
# the traffic a test sends never meets the machine's own interfaces; a
# mount namespace of its own shows that network's sysfs. Needs root; exits
# with 77 (skipped) without it.
set -euo pipefail
if [ "${VANTOREL_IN_NETNS:-}" != 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: making a network namespace needs root" >&2
    exit 77
  fi
  exec unshare --net --mount --propagation private -- env VANTOREL_IN_NETNS=1 "$0" "$@"
fi
mount -t sysfs sysfs /sys
ip link set lo up
exec "$@"
