#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer:
# builds the tests and the program with -fsanitize=address,undefined, then
# runs ctest. Any sanitizer report fails its test: UBSan halts on its first
# finding, LSan reports leaks at exit. tools/lsan.supp holds the leaks of
# system libraries (Qt, libpcap and GoogleTest are not instrumented).
#
#   tools/asan.sh [BUILD_DIR] [ctest options...]   (default: build-asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-asan}
. "$root/tools/setup.sh"

# A Debug build: unoptimised, the instrumented tests compile four times
# faster than at -O2, and assert() is live. The benchmarks are left out: the
# suite does not run them.
vantorel_configure "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DVANTOREL_SANITIZE=address,undefined -DVANTOREL_TESTS=ON -DVANTOREL_BENCH=OFF
cmake --build "$build" --parallel "${VANTOREL_JOBS:-$(nproc)}"

export ASAN_OPTIONS="detect_stack_use_after_return=1 check_initialization_order=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
cd "$build"
exec ctest --output-on-failure --timeout 600 -j "${VANTOREL_JOBS:-$(nproc)}" "${@:2}"
