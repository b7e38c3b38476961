#!/usr/bin/env bash
# The files for the desktop and the shell: the manual page passes mandoc's
# and groff's checks and renders with man, the bash completion completes,
# the AppStream metainfo and desktop entry validate; and all of them keep up
# with the program's options and version.
set -euo pipefail
program=$1
source_dir=$2
packaging=$source_dir/packaging
page=$packaging/vantorel.1
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- the manual page
lint=$(mandoc -Tlint -W style "$page" 2>&1) || fail "mandoc -Tlint: $lint"
[ -z "$lint" ] || fail "mandoc -Tlint: $lint"
warnings=$(groff -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || fail "groff -ww: $warnings"
rendered=$(MANWIDTH=80 man -l "$page" 2>"${TMPDIR:-/tmp}/vantorel-man.$$") ||
  fail "man -l failed: $(cat "${TMPDIR:-/tmp}/vantorel-man.$$")"
[ ! -s "${TMPDIR:-/tmp}/vantorel-man.$$" ] || fail "man -l warned: $(cat "${TMPDIR:-/tmp}/vantorel-man.$$")"
rm -f "${TMPDIR:-/tmp}/vantorel-man.$$"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
  grep -q "^$section\$" <<<"$rendered" || fail "the manual page has no $section section"
done
for name in WINEPREFIX WINE DISPLAY XDG_CONFIG_HOME; do
  grep -q "^       $name" <<<"$rendered" || fail "the manual page does not explain $name"
done
version=$("$program" --version | sed 's/^vantorel //')
grep -q "^\.TH VANTOREL 1 [0-9-]* \"Vantorel $version\"" "$page" ||
  fail "the manual page is not of version $version"

# Every option that --help names is explained on the page and completed.
completion=$packaging/vantorel.bash-completion
options=$("$program" --help | grep -oE '^ +(-[A-Za-z]|--[a-z][a-z-]*)(, *--[a-z][a-z-]*)?' |
          grep -oE -- '-{1,2}[A-Za-z][a-z-]*' | sort -u)
[ "$(wc -l <<<"$options")" -ge 8 ] || fail "could not read the options of --help: $options"
for option in $options; do
  grep -qE "^ {7}(.*, )?$option( |,|\$)" <<<"$rendered" ||
    fail "the manual page does not explain $option"
  grep -qx -- "$option" <(grep -oE -- '(^|[ (])-{1,2}[A-Za-z][a-z-]*' "$completion" | tr -d ' (') ||
    fail "the completion does not offer $option"
done

# --- bash completion, as bash runs it: a stand-in program lists adapters the
# way -D does.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/files/Giants" "$work/files/captures"
cat >"$work/bin/vantorel" <<'STANDIN'
#!/bin/sh
[ "$1" = -D ] && printf '1.eth0 (first wire) [Up, Running]\n2.wlan0 [Up]\n'
[ "$1" = -D ] && [ -n "${LISTS_ANY:-}" ] &&
  printf '3.any (Pseudo-device that captures on all interfaces) [Up, Running]\n'
STANDIN
chmod +x "$work/bin/vantorel"
touch "$work/files/evening.pcap" "$work/files/late.pcapng" "$work/files/notes.txt"
completions() {
  (cd "$work/files" && PATH="$work/bin:$PATH" bash --norc --noprofile -c '
    . "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMPREPLY=()
    complete -p vantorel >/dev/null || exit 3
    _vantorel
    ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' completion "$completion" "$@")
}
check() {
  local want=$1
  shift
  local got
  got=$(completions "$@")
  [ "$got" = "$want" ] || fail "completing '$*': got '$got', want '$want'"
}
check "--json --json-lines " vantorel --js
check "--seconds --servers " vantorel --se
check "any eth0 wlan0 " vantorel -i ""
# -D of the real program lists "any" itself: still offered once.
export LISTS_ANY=1
check "any eth0 wlan0 " vantorel -i ""
check "any " vantorel -i a
unset LISTS_ANY
check "wlan0 " vantorel -i wl
check "- Giants captures evening.pcap late.pcapng " vantorel -r ""
check "Giants " vantorel --game-dir G
check "late.pcapng " vantorel -r la
check "" vantorel --seconds ""

# --- desktop entry and AppStream metainfo
desktop-file-validate "$packaging/vantorel.desktop"
appstreamcli validate --no-net --pedantic "$packaging/io.github.vantorel.metainfo.xml" >"$work/as" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/as")"
grep -q "<release version=\"$version\"" "$packaging/io.github.vantorel.metainfo.xml" ||
  fail "the metainfo names no release $version"
grep -q '<launchable type="desktop-id">vantorel.desktop</launchable>' \
  "$packaging/io.github.vantorel.metainfo.xml" || fail "the metainfo does not launch vantorel.desktop"
echo "desktop files ok"
