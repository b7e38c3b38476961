#!/usr/bin/env bash
# clang-tidy over our own sources with the checks in .clang-tidy. Its own
# folder (default build-tidy/), configured for clang so that the compile
# database holds clang's options; of the build it runs only the moc steps
# (some sources include their .moc), not the compilers, so that it can come
# before every build. A source unchanged since its last clean check is not
# checked again (tools/tidy.py). Any finding fails the run.
#
#   tools/tidy.sh [BUILD_DIR] [--fix]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tidy}
. "$root/tools/setup.sh"
vantorel_install_packages --lean clang clang-tidy python3

vantorel_configure "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOREL_TESTS=ON -DVANTOREL_FUZZ=ON
# The moc steps straight from their info files: as build targets they wait
# for every library that their targets link.
for info in $(find "$build" -path '*_autogen.dir/AutogenInfo.json' ! -path '*_resources_*'); do
  (cd "$(dirname "$(dirname "$(dirname "$info")")")" &&
    cmake -E cmake_autogen "$info" RelWithDebInfo)
done

exec python3 "$root/tools/tidy.py" "$build" "$root" -j "${VANTOREL_JOBS:-$(nproc)}" "${@:2}"
