#!/usr/bin/env bash
# Builds Vantorel, its capture helper, manual page and changelog (all that
# setcap and the package need), installing what building and running need
# if missing, and runs it with the given options.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
. "$root/tools/setup.sh"
vantorel_install_packages --lean "${VANTOREL_RUN_PACKAGES[@]}"
vantorel_build vantorel_installable >&2
exec "$root/build/app/vantorel" "$@"
