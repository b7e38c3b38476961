#!/usr/bin/env bash
# Builds the Debian package and checks what it holds: the program, a valid
# desktop entry and its icons, the manual page, bash completion and AppStream
# metainfo, the dependencies and the capture-rights script; lintian finds the
# manual page.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$work"/vantorel_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/vantorel ./usr/share/applications/vantorel.desktop \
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
grep -q 'setcap cap_net_raw=eip /usr/bin/vantorel' "$work/control/postinst"
# The packaged manual page is the one that lints clean, and lintian has
# nothing to say about manual pages.
zcat "$work/root/usr/share/man/man1/vantorel.1.gz" | mandoc -Tlint -W warning
appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.github.vantorel.metainfo.xml" >/dev/null
report=$(lintian --no-tag-display-limit "$deb" 2>/dev/null || true)
! grep -E 'manual-page|manpage' <<<"$report" || { echo "lintian on manual pages" >&2; exit 1; }
echo "package ok: $(basename "$deb")"
