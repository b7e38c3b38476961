#!/usr/bin/env bash
# Builds the Debian package and checks what it holds: the program, a valid
# desktop entry and its icons, the manual page, bash completion and AppStream
# metainfo, the dependencies, the capture helper and the script that gives
# it (and nothing else) the capture right; lintian finds no error.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$work"/vantorel_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/vantorel ./usr/lib/vantorel/vantorel-capture \
            ./usr/share/doc/vantorel/copyright ./usr/share/doc/vantorel/changelog.gz \
            ./usr/share/applications/vantorel.desktop \
            ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/vantorel.png \
            ./usr/share/man/man1/vantorel.1.gz \
            ./usr/share/bash-completion/completions/vantorel \
            ./usr/share/metainfo/io.github.vantorel.metainfo.xml; do
  grep -q " $path\$" <<<"$contents" || { echo "missing from the package: $path" >&2; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/vantorel.desktop"
"$work/root/usr/bin/vantorel" --version | grep -q '^vantorel [0-9]'
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libpcap libqt6widgets6 libcap2-bin; do
  grep -q "$dep" <<<"$depends" || { echo "no dependency on $dep: $depends" >&2; exit 1; }
done
dpkg-deb -e "$deb" "$work/control"
# The install script gives the right to the helper alone: run it on the
# unpacked tree, then look at every file's capabilities.
DPKG_ROOT="$work/root" sh "$work/control/postinst" configure >/dev/null
caps=$(getcap -r "$work/root" 2>/dev/null)
[ "$caps" = "$work/root/usr/lib/vantorel/vantorel-capture cap_net_raw=eip" ] ||
  { echo "capabilities in the package are not the helper's alone: $caps" >&2; exit 1; }
# The helper links libpcap and the C and C++ run-time, not Qt.
! objdump -p "$work/root/usr/lib/vantorel/vantorel-capture" | grep -q 'NEEDED.*Qt' ||
  { echo "the capture helper links Qt" >&2; exit 1; }
# The packaged manual page is the one that lints clean, and lintian has
# nothing to say about manual pages.
zcat "$work/root/usr/share/man/man1/vantorel.1.gz" | mandoc -Tlint -W warning
appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.github.vantorel.metainfo.xml" >/dev/null
report=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)
! grep -E 'manual-page|manpage' <<<"$report" || { echo "lintian on manual pages" >&2; exit 1; }
! grep -E '^E: ' <<<"$report" || { echo "lintian finds errors" >&2; exit 1; }
echo "package ok: $(basename "$deb")"
