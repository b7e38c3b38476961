#!/usr/bin/env bash
# ThreadSanitizer check of the capture component: its start, stop and
# destroy tests (the CaptureComponent* cases of test_capture, and the
# session's stop and move; as root also the live ones through the capture
# helper) in a build made with -fsanitize=thread, stopping at the first
# report.
#
#   tools/tsan.sh [BUILD_DIR]      (default: build-tsan beside this folder)
#
# Only test_capture and what it links are built. Qt, libpcap and GoogleTest
# come from the system uninstrumented; tools/tsan.supp would hold
# suppressions for reports inside them (none are needed today).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tsan}
. "$root/tools/setup.sh"

vantorel_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOREL_SANITIZE=thread -DVANTOREL_TESTS=ON -DVANTOREL_BENCH=OFF
cmake --build "$build" --target test_capture -j "${VANTOREL_JOBS:-$(nproc)}"

export TSAN_OPTIONS="halt_on_error=1 abort_on_error=0 exitcode=66 second_deadlock_stack=1 suppressions=$root/tools/tsan.supp ${TSAN_OPTIONS:-}"
"$build/tests/test_capture" --gtest_filter='CaptureComponent*:CaptureSessionReceive.StopWakesAReceiveAtOnce:CaptureSessionReceive.MovedSessionKeepsReading' "${@:2}"
# The same through the capture helper on lo and on a veth that vanishes, in
# a network namespace of their own; skipped (status 77) without root.
status=0
"$root/tests/e2e/in_netns.sh" "$build/tests/test_capture" \
  --gtest_filter='ComponentLive.*:SessionLive.*' "${@:2}" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"
