#!/usr/bin/env bash
# Shared set-up for run.sh, test.sh and the tools: install what is missing,
# configure and build.
set -euo pipefail

# The source tree, found with shell built-ins only (the set-up runs before
# anything is installed).
VANTOREL_ROOT=${BASH_SOURCE[0]%/*}
[[ $VANTOREL_ROOT != "${BASH_SOURCE[0]}" ]] || VANTOREL_ROOT=.
VANTOREL_ROOT=$(cd "$VANTOREL_ROOT/.." && pwd)

# Debian packages that building and running the program need.
VANTOREL_RUN_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libpcap-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  fonts-liberation libcap2-bin ca-certificates)
# What the Debian package adds (tools/package.sh): dpkg-shlibdeps finds the
# package's library dependencies, and CPack asks file(1) which files are
# programs.
VANTOREL_PACKAGE_PACKAGES=(dpkg-dev file)
# What tools/minimal_chroot.sh makes its chroot with.
VANTOREL_CHROOT_PACKAGES=(debootstrap)
# What the tests, benchmarks, screenshots and the checks of the manual page,
# metadata and package add.
VANTOREL_TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick xdotool xcompmgr weston qt6-wayland desktop-file-utils dpkg-dev file
  mandoc man-db appstream lintian python3 iproute2 dbus-daemon openssl
  at-spi2-core python3-pyatspi)
# The second compiler and the compiler cache of test.sh's extra builds, and
# its first checks.
VANTOREL_TEST_PACKAGES+=(clang ccache clang-format clang-tidy)

# Installs those of the given packages that are missing; with --lean first,
# without the packages they merely recommend. As root it runs apt-get, else
# sudo; with neither it prints the command to run as root and exits 1.
vantorel_install_packages() {
  local missing=() lean=()
  if [ "${1:-}" = --lean ]; then
    lean=(--no-install-recommends)
    shift
  fi
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local install=(apt-get install -y -q "${lean[@]}" "${missing[@]}")
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Packages are missing and there is no sudo; as root, run:" >&2
      echo "  apt-get update && ${install[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  # apt's progress goes to standard error: standard output is the program's
  # (./run.sh --json > table.json).
  echo "Installing missing packages: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${install[@]}" >&2
}

# vantorel_configure BUILD_DIR [cmake options...]: configures the source tree
# into BUILD_DIR, with Ninja (chosen on the first run only: CMake keeps the
# generator) and through ccache when it is installed.
vantorel_configure() {
  local build=$1 args=()
  shift
  if [[ ! -f $build/CMakeCache.txt ]] && command -v ninja >/dev/null; then args+=(-G Ninja); fi
  if command -v ccache >/dev/null; then args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$VANTOREL_ROOT" -B "$build" "${args[@]}" "$@" >/dev/null
}

# Configures build/ once (later runs let ninja notice changed CMake files)
# and builds the given targets, or everything. Prints nothing when nothing
# changed. The tests are configured only where GoogleTest is installed.
vantorel_build() {
  local build=$VANTOREL_ROOT/build tests=OFF
  dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed" && tests=ON
  if [ ! -f "$build/build.ninja" ] ||
     ! grep -q "^VANTOREL_TESTS:BOOL=$tests\$" "$build/CMakeCache.txt" 2>/dev/null; then
    vantorel_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_TESTS="$tests"
  fi
  local targets=() jobs=(--parallel)
  [ $# -eq 0 ] || targets=(--target "$@")
  # A shared machine may bound the jobs (CMAKE_BUILD_PARALLEL_LEVEL=4); a
  # bare --parallel would take every core.
  [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=(--parallel "$CMAKE_BUILD_PARALLEL_LEVEL")
  # Ninja's lines for a build that had nothing to do: the glob re-check
  # and "no work to do".
  cmake --build "$build" "${jobs[@]}" "${targets[@]}" |
    { grep -v -e '^ninja: no work to do\.$' -e '^\[[0-9]*/[0-9]*\] Re-checking globbed directories' || true; }
}
