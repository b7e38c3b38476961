#!/usr/bin/env bash
# Checks the format and runs clang-tidy (tools/tidy.sh); builds Vantorel
# (installing what is missing) with warnings as errors and runs the whole
# test suite; then builds the program with clang and as a GCC
# Release build, runs the capture and headless tests under ThreadSanitizer and
# the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# Each build keeps its own folder (build-tidy, build, build-clang,
# build-release, build-tsan, build-asan), and ccache, when present, serves
# the rebuilds.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
. "$root/tools/setup.sh"
vantorel_install_packages --lean "${VANTOREL_RUN_PACKAGES[@]}"
vantorel_install_packages "${VANTOREL_TEST_PACKAGES[@]}"

# The fast checks first: a finding stops the run before any build.
echo "== clang-format and clang-tidy =="
find "$root" -path "$root/build*" -prune -o -path "$root/.git" -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
"$root/tools/tidy.sh" "$root/build-tidy"

echo "== GCC build and the whole suite =="
vantorel_configure "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_TESTS=ON \
  -DVANTOREL_WERROR=ON
vantorel_build
(cd "$root/build" && ctest --output-on-failure --timeout 600 -j "${VANTOREL_JOBS:-$(nproc)}")

# The two packager builds need only the program; the suite ran above.
echo "== clang build of the program =="
vantorel_configure "$root/build-clang" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF
cmake --build "$root/build-clang" --parallel "${VANTOREL_JOBS:-$(nproc)}"

echo "== GCC Release build of the program =="
vantorel_configure "$root/build-release" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
  -DVANTOREL_WERROR=ON -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF
cmake --build "$root/build-release" --parallel "${VANTOREL_JOBS:-$(nproc)}"

echo "== ThreadSanitizer: capture start, stop and destroy; the headless run =="
"$root/tools/tsan.sh" "$root/build-tsan"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the whole suite =="
"$root/tools/asan.sh" "$root/build-asan"
