#!/usr/bin/env bash
# A live `--json` run on lo, in a network namespace of its own, that gets
# SIGINT long before its --seconds are up: it prints the server it heard and
# exits with 130 at once. Under nohup a hang-up of its process group leaves
# it and its capture helper going, and SIGTERM ends it with 143. Skips (77)
# without the rights to make the namespace or to capture.
set -euo pipefail
program=$1

if [ "${2:-}" != --inside ]; then
  unshare -n true 2>/dev/null || { echo "skipped: no network namespace of our own (needs root)"; exit 77; }
  exec unshare -n bash "$0" "$program" --inside
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# lo up, through the ioctl that ip(8) uses (struct ifreq: name, then flags).
perl -e '
  use Socket;
  socket(my $s, PF_INET, SOCK_DGRAM, 0) or die "socket: $!";
  my $request = pack("a16 s x22", "lo", 0);
  ioctl($s, 0x8913, $request) or die "SIOCGIFFLAGS: $!";
  my (undef, $flags) = unpack("a16 s", $request);
  ioctl($s, 0x8914, pack("a16 s x22", "lo", $flags | 1)) or die "SIOCSIFFLAGS: $!";
' || fail "cannot bring lo up"

WINEPREFIX=$work HOME=$work XDG_CONFIG_HOME=$work/.config \
  "$program" --json -i lo --seconds 60 >"$work/out.json" 2>"$work/err.txt" &
pid=$!

# A server answers from port 8911 for a second, once the capture helper runs
# (a loaded machine may take a while to start it).
send_replies() {
  perl -e '
    use Socket;
    socket(my $s, PF_INET, SOCK_DGRAM, 0) or die "socket: $!";
    bind($s, sockaddr_in(8911, inet_aton("127.0.0.1"))) or die "bind: $!";
    my $to = sockaddr_in(28900, inet_aton("127.0.0.1"));
    my $reply = "\\gamename\\giants\\gamever\\1.400\\hostname\\Live\\numplayers\\0"
              . "\\maxplayers\\8\\gamemode\\openplaying";
    for (1 .. 20) { send($s, $reply, 0, $to); select(undef, undef, undef, 0.05); }
  ' || fail "cannot send the replies"
}
helper_runs() {
  local child
  [ -e "/proc/$pid/task/$pid/children" ] || return 0  # no way to tell: go on
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    grep -qs vantorel-capture "/proc/$child/cmdline" && return 0
  done
  return 1
}
wait_for_helper() { for _ in $(seq 100); do helper_runs && break; sleep 0.1; done; }
wait_for_helper
send_replies

# Sends signal $1 to the run and waits at most 15 s for its end; its exit
# status is left in `status`. $2 names the run in the failure.
end_run() {
  kill "-$1" "$pid"
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "SIG$1 did not end $2 within 15 s"
  fi
  set +e
  wait "$pid"
  status=$?
  set -e
}
end_run INT "the live run"
if [ "$status" -eq 1 ] && grep -q "CAP_NET_RAW\|capture helper" "$work/err.txt"; then
  echo "skipped: no capture rights: $(cat "$work/err.txt")"
  exit 77
fi
[ "$status" -eq 130 ] || fail "SIGINT gave status $status, not 130: $(cat "$work/err.txt")"
grep -q '"Address":"127.0.0.1"' "$work/out.json" && grep -q '"HostName":"Live"' "$work/out.json" ||
  fail "the table lacks the server that answered: $(cat "$work/out.json")"

# Under nohup a hang-up, which reaches the whole process group, leaves the
# run and its capture helper going; SIGTERM still ends it in order.
WINEPREFIX=$work HOME=$work XDG_CONFIG_HOME=$work/.config \
  setsid nohup "$program" --json -i lo --seconds 60 </dev/null >"$work/out.json" 2>"$work/err.txt" &
pid=$!
wait_for_helper
helper_runs || fail "no capture helper under nohup: $(cat "$work/err.txt")"
kill -HUP -- "-$pid"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "a hang-up ended a live run under nohup: $(cat "$work/err.txt")"
helper_runs || fail "a hang-up ended the capture helper of a run under nohup"
send_replies
end_run TERM "the live run under nohup"
[ "$status" -eq 143 ] || fail "SIGTERM under nohup gave status $status, not 143: $(cat "$work/err.txt")"
grep -q '"HostName":"Live"' "$work/out.json" ||
  fail "the table under nohup lacks the server that answered: $(cat "$work/out.json")"
echo "live signal ok"
