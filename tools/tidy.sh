#!/usr/bin/env bash
# clang-tidy over our own sources with the checks in .clang-tidy, through
# the compile database of a build folder (default build/, configured and
# built when needed, so that the generated moc files exist). Any finding
# fails the run. Not part of test.sh: on two cores it takes several minutes.
#
#   tools/tidy.sh [BUILD_DIR] [-j N] [-fix] ...   (further options go to run-clang-tidy)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
. "$root/tools/setup.sh"
vantorel_install_packages --lean clang-tidy

[[ -f $build/CMakeCache.txt ]] || vantorel_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "${VANTOREL_JOBS:-$(nproc)}"

# The compile database is GCC's: clang does not know all of its warning
# options (-Wno-error=restrict).
exec run-clang-tidy -quiet -p "$build" -j "${VANTOREL_JOBS:-$(nproc)}" -extra-arg=-Wno-unknown-warning-option "${@:2}" \
  "^$root/(app|bench|capture|fuzz|install|master|query|servers|tests|text|ui|view)/"
