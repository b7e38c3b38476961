#!/usr/bin/env bash
# Checks the set-up on a bare system: makes a minimal Debian 12 chroot
# (debootstrap --variant=minbase bookworm), clones this repository's
# checked-out commit into it and runs ./run.sh --version there, first as a
# user without sudo (which must be told the apt-get line and exit 1), then as
# root (which must install, build and print the version). Then the README's
# next steps: setcap on the capture helper that run.sh built, the Debian
# package (tools/package.sh), and a live capture through the helper as the
# user, on lo in a network namespace of its own where a server's reply is
# sent. Prints how many packages each step installed, how much space they
# took and how long it took. Slow (several minutes) and needs root and the
# Debian mirror, so it is not part of the test suite.
#
#   sudo tools/minimal_chroot.sh [FOLDER]    # FOLDER is made, used and removed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "minimal_chroot.sh needs root (debootstrap, chroot)" >&2; exit 1; }
. "$root/tools/setup.sh"
vantorel_install_packages --lean "${VANTOREL_CHROOT_PACKAGES[@]}"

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

# A fresh clone of what is committed, as a user would get it.
git clone -q "$root" "$target/src"
echo "clone of $(git -C "$target/src" log -1 --format='%h %s' | cut -c1-70)"
chroot "$target" useradd --create-home player
chroot "$target" chown -R player: /src

# CMAKE_BUILD_PARALLEL_LEVEL passes through, for a machine that others share.
in_chroot() {
  chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} "$@"
}
fail() { echo "FAIL: $*" >&2; exit 1; }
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

# The README's setcap line names the helper that run.sh built.
helper=/src/build/app/vantorel-capture
in_chroot test -x "$helper" || fail "run.sh did not build $helper"

# Live capture as the user, through the helper and its right alone: lo in a
# network namespace of its own, where a server answers from port 8911.
# (Network only: the chroot's / is no mount point of its own, and the adapter
# list comes from /proc, which follows the namespace.)
live_capture() {
  in_chroot unshare --net bash -c '
  set -e
  perl -e "
    use Socket;
    socket(my \$s, PF_INET, SOCK_DGRAM, 0) or die;
    my \$r = pack(q(a16 s x22), q(lo), 0);
    ioctl(\$s, 0x8913, \$r) or die; my (undef, \$f) = unpack(q(a16 s), \$r);
    ioctl(\$s, 0x8914, pack(q(a16 s x22), q(lo), \$f | 1)) or die;"
  setpriv --reuid=player --regid=player --init-groups \
    env HOME=/home/player /src/build/app/vantorel --json -i lo --seconds 6 >/tmp/live.json 2>/tmp/live.err &
  pid=$!
  sleep 2
  perl -e "
    use Socket;
    socket(my \$s, PF_INET, SOCK_DGRAM, 0) or die;
    bind(\$s, sockaddr_in(8911, inet_aton(q(127.0.0.1)))) or die;
    my \$to = sockaddr_in(28900, inet_aton(q(127.0.0.1)));
    my \$m = q(\\gamename\\giants\\gamever\\1.400\\hostname\\Live\\numplayers\\0\\maxplayers\\8);
    for (1 .. 20) { send(\$s, \$m, 0, \$to); select(undef, undef, undef, 0.05); }"
  wait $pid || echo "exit $?" >>/tmp/live.err
  cat /tmp/live.json'
}
# Without the right the user hears nothing and is told the setcap line.
live=$(live_capture) || fail "the live capture could not run"
! grep -q '"HostName":"Live"' <<<"$live" || fail "the user captured without the helper's right"
grep -q "setcap cap_net_raw=eip $helper" "$target/tmp/live.err" ||
  fail "no setcap line without the right: $(cat "$target/tmp/live.err")"
echo "live capture as the user before setcap: nothing heard, told the setcap line"
in_chroot setcap cap_net_raw=eip "$helper"
echo "setcap: $(in_chroot getcap "$helper")"

# The package, with the one command the README gives for it.
before=$(count)
used=$(size)
started=$(date +%s)
deb=$(in_chroot bash -c 'cd /src && tools/package.sh' 2>"$target/package.log") ||
  { tail -30 "$target/package.log" >&2; fail "tools/package.sh failed"; }
seconds=$(( $(date +%s) - started ))
after=$(count)
[ -f "$target$deb" ] || fail "tools/package.sh named no package: $deb"
echo "tools/package.sh: $deb, $(( $(stat -c %s "$target$deb") / 1024 )) kB;" \
     "installed $(( after - before )) packages, $(( ($(size) - used) / 1024 )) MB, in $seconds s"
echo "  Depends: $(in_chroot dpkg-deb -f "$deb" Depends)"
echo "build/: $(( $(du -skx "$target/src/build" | cut -f1) / 1024 )) MB"

live=$(live_capture) || fail "the live capture could not run"
sed 's/^/  stderr: /' "$target/tmp/live.err"
grep -q '"HostName":"Live"' <<<"$live" || fail "the live capture as the user heard nothing: $live"
echo "live capture as the user through the helper: heard the server (\"HostName\":\"Live\")"
