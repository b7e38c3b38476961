#!/usr/bin/env bash
# The set-up of run.sh and test.sh, for a user who is not root and has no
# sudo: it names the exact apt-get line to run as root and exits 1, before
# touching anything. Nothing is installed: the package asked for is missing
# on purpose, and the user is a stand-in `id`.
set -euo pipefail
source_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH with what the set-up needs, an `id` that says uid 1000, no sudo.
mkdir "$work/bin"
for tool in dpkg-query grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
printf '#!/bin/sh\necho "apt-get must not run" >&2\nexit 9\n' >"$work/bin/apt-get"
chmod +x "$work/bin/id" "$work/bin/apt-get"

set +e
out=$(PATH="$work/bin" "$BASH" -c '. "$1/tools/setup.sh"
  vantorel_install_packages --lean bash vantorel-no-such-package
  echo "went on after the missing packages"' setup "$source_dir" 2>"$work/err")
status=$?
set -e
err=$(cat "$work/err")
[ "$status" -eq 1 ] || fail "exit status $status, not 1 (stderr: $err)"
[ -z "$out" ] || fail "printed on standard output or went on: $out"
grep -qx '  apt-get update && apt-get install -y -q --no-install-recommends vantorel-no-such-package' \
  <<<"$err" || fail "no exact apt-get line for the missing package: $err"
! grep -q 'must not run' <<<"$err" || fail "apt-get ran"

# Root runs apt-get itself (here the stand-in, which fails: the set-up stops).
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
set +e
PATH="$work/bin" "$BASH" -c '. "$1/tools/setup.sh"
  vantorel_install_packages --lean vantorel-no-such-package' setup "$source_dir" 2>"$work/err"
status=$?
set -e
grep -q 'must not run' "$work/err" || fail "root did not run apt-get: $(cat "$work/err")"
[ "$status" -ne 0 ] || fail "a failed apt-get did not stop the set-up"
echo "set-up without sudo ok"
