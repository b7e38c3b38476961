#!/usr/bin/env bash
# Checks the set-up on a bare system: makes a minimal Debian 12 chroot
# (debootstrap --variant=minbase bookworm), copies this working tree in and
# runs ./run.sh --version there, first as a user without sudo (which must be
# told the apt-get line and exit 1), then as root (which must install, build
# and print the version). Prints how many packages run.sh installed, how
# much space they took and how long it took. Slow (several minutes) and
# needs root and the Debian mirror, so it is not part of the test suite.
#
#   sudo tools/minimal_chroot.sh [FOLDER]    # FOLDER is made, used and removed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "minimal_chroot.sh needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "needs debootstrap: apt-get install debootstrap" >&2; exit 1; }

target=${1:-$(mktemp -d /var/tmp/vantorel-minbase.XXXXXX)}
mkdir -p "$target"
# mktemp makes the folder 0700; it becomes the chroot's /, which every user
# must be able to enter.
chmod 755 "$target"
cleanup() {
  for m in dev/pts dev proc; do mountpoint -q "$target/$m" && umount "$target/$m"; done
  rm -rf --one-file-system "$target"
}
trap cleanup EXIT

started=$(date +%s)
debootstrap --variant=minbase bookworm "$target" "$mirror" >"$target.debootstrap.log" 2>&1 ||
  { tail -20 "$target.debootstrap.log" >&2; exit 1; }
rm -f "$target.debootstrap.log"
echo "debootstrap: $(( $(date +%s) - started )) s"
mount -t proc proc "$target/proc"
mount --bind /dev "$target/dev"
mount --bind /dev/pts "$target/dev/pts"
cp /etc/resolv.conf "$target/etc/resolv.conf"

# The tracked files as they are in the working tree, without any build.
mkdir "$target/src"
git -C "$root" ls-files -z | tar -C "$root" --null -T - -c | tar -C "$target/src" -x
chroot "$target" useradd --create-home player
chroot "$target" chown -R player: /src

in_chroot() { chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
count() { in_chroot dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed'; }
# The chroot's own files in kB: df inside it would measure the whole file
# system it lies on, and with it whatever else the machine writes meanwhile.
size() { du -skx "$target" | cut -f1; }

set +e
told=$(in_chroot setpriv --reuid=player --regid=player --init-groups \
         /usr/bin/env HOME=/home/player bash -c 'cd /src && ./run.sh --version' 2>&1)
status=$?
set -e
echo "as a user without sudo: exit $status"
printf '  %s\n' "$told"
[ "$status" -eq 1 ] && grep -q 'apt-get install' <<<"$told" ||
  { echo "FAIL: a user without sudo must be told the apt-get line and get exit 1" >&2; exit 1; }

before=$(count)
used=$(size)
started=$(date +%s)
version=$(in_chroot bash -c 'cd /src && ./run.sh --version' 2>"$target/run.log") ||
  { tail -30 "$target/run.log" >&2; exit 1; }
seconds=$(( $(date +%s) - started ))
after=$(count)
echo "as root: $version"
echo "run.sh installed $(( after - before )) packages ($before before, $after after)," \
     "$(( ($(size) - used) / 1024 )) MB with the build, in $seconds s"
grep -h -e '^Need to get' -e 'additional disk space will be used' "$target/run.log" | sed 's/^/apt: /' || true
[[ "$version" == "vantorel "* ]] || { echo "FAIL: no version printed" >&2; exit 1; }

# A second run has nothing to install or build and prints only the version.
again=$(in_chroot bash -c 'cd /src && ./run.sh --version' 2>&1)
[ "$again" = "$version" ] || { echo "FAIL: a second run printed more: $again" >&2; exit 1; }
echo "second run prints only: $again"
