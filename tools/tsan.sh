#!/usr/bin/env bash
# ThreadSanitizer check of the capture component: its start, stop and
# destroy tests (the CaptureComponent* cases of test_capture, and the
# session's stop and move; as root also the live ones through the capture
# helper), and of the headless run that owns it: the Monitor, the headless
# and replay tests and the JSON lines writer's thread. In a build made with
# -fsanitize=thread, stopping at the first report.
#
#   tools/tsan.sh [BUILD_DIR]      (default: build-tsan beside this folder)
#
# Only the three test programs and what they link are built. Qt, libpcap and
# GoogleTest come from the system uninstrumented; tools/tsan.supp holds the
# suppressions for reports that only their hidden synchronisation causes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tsan}
. "$root/tools/setup.sh"

vantorel_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOREL_SANITIZE=thread -DVANTOREL_TESTS=ON -DVANTOREL_BENCH=OFF
cmake --build "$build" --target test_capture test_app test_session -j "${VANTOREL_JOBS:-$(nproc)}"

export TSAN_OPTIONS="halt_on_error=1 abort_on_error=0 exitcode=66 second_deadlock_stack=1 suppressions=$root/tools/tsan.supp ${TSAN_OPTIONS:-}"
"$build/tests/test_capture" --gtest_filter='CaptureComponent*:CaptureSessionReceive.StopWakesAReceiveAtOnce:CaptureSessionReceive.MovedSessionKeepsReading' "${@:2}"
# The capture thread's end posted to its owner, and the JSON lines writer,
# with the empty home and offscreen platform that ctest gives them. The
# three replays of 100,000 frames or more add only volume, at ~20 s.
HOME="$build/tests/home" QT_QPA_PLATFORM=offscreen "$build/tests/test_session" \
  --gtest_filter='MonitorTest.*' "${@:2}"
HOME="$build/tests/home" QT_QPA_PLATFORM=offscreen "$build/tests/test_app" \
  --gtest_filter='HeadlessTest.*:Captures/ReplayOutputTest.*:JsonLinesWriterTest.*:-HeadlessTest.AWatchedHistoryPastItsBoundDropsItsOldestAndSaysSo:*/Generated100k*' "${@:2}"
# The same through the capture helper on lo and on a veth that vanishes, in
# a network namespace of their own; skipped (status 77) without root.
status=0
"$root/tests/e2e/in_netns.sh" "$build/tests/test_capture" \
  --gtest_filter='ComponentLive.*:SessionLive.*' "${@:2}" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"
