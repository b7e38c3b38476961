#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: install what is missing, then
# configure and build into build/.
set -euo pipefail

# Debian packages that building and running the program need.
VANTOREL_RUN_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libpcap-dev
  fonts-liberation libcap2-bin ca-certificates)
# What the tests, benchmarks, screenshots and the checks of the manual page,
# metadata and package add.
VANTOREL_TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick xdotool xcompmgr weston qt6-wayland desktop-file-utils dpkg-dev file
  mandoc man-db appstream lintian python3 iproute2 dbus-daemon)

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

# Configures build/ once (later runs let ninja notice changed CMake files)
# and builds the given targets, or everything. Prints nothing when nothing
# changed. The tests are configured only where GoogleTest is installed.
vantorel_build() {
  local root build tests=OFF
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build="$root/build"
  dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed" && tests=ON
  if [ ! -f "$build/build.ninja" ] ||
     ! grep -q "^VANTOREL_TESTS:BOOL=$tests\$" "$build/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVANTOREL_TESTS="$tests" >/dev/null
  fi
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  # Ninja's lines for a build that had nothing to do: the glob re-check
  # and "no work to do".
  cmake --build "$build" --parallel "${targets[@]}" |
    { grep -v -e '^ninja: no work to do\.$' -e '^\[[0-9]*/[0-9]*\] Re-checking globbed directories' || true; }
}
