#!/usr/bin/env bash
# Builds Vantorel (installing what is missing), runs the capture component's
# tests under ThreadSanitizer, then the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
. "$root/tools/setup.sh"
vantorel_install_packages --lean "${VANTOREL_RUN_PACKAGES[@]}"
vantorel_install_packages "${VANTOREL_TEST_PACKAGES[@]}"
vantorel_build
echo "== ThreadSanitizer: capture start, stop and destroy =="
"$root/tools/tsan.sh" "$root/build-tsan"
echo "== The whole suite =="
cd "$root/build"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
