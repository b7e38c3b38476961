#!/usr/bin/env bash
# Builds the Debian package: installs what packaging needs when it is
# missing (as ./run.sh does), builds every file the package holds and runs
# cpack in build/. Prints the package's path.
#
#   tools/package.sh        # build/vantorel_VERSION_ARCH.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/setup.sh"
vantorel_install_packages --lean "${VANTOREL_RUN_PACKAGES[@]}" "${VANTOREL_PACKAGE_PACKAGES[@]}"
vantorel_build vantorel_installable >&2
cd "$root/build"
cpack -G DEB >&2
ls -t "$root"/build/vantorel_*.deb | head -1
