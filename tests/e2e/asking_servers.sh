#!/usr/bin/env bash
# The real program asking stand-in game servers itself, and listening to the
# answers another program asked for, all inside a network namespace of this
# test's own:
#   --json --query ... --once      every server with all of its players, the
#                                  same table whether the servers split their
#                                  replies at 300, 400 or 1400 bytes; a silent
#                                  server absent, named on standard error
#   --json -i lo                   the captured split replies of someone
#                                  else's questions give the same table, and
#                                  so does asking while listening
#   --json --lan --once            finds the server on the far side of a veth
#                                  pair, by broadcast
#   --servers FILE (1,000 lines)   one round, every server asked once, with
#                                  hundreds of questions held at once
#   unreachable, unresolvable      a line each, the others lose nothing; a
#                                  name server that never answers holds a
#                                  round up once, and a stop does not wait
#   SIGINT in the middle of a round  the table so far, status 130
#   --seconds beyond 2^32 ms         runs on until the signal
#   the window with --query        no capture rights: no "Cannot Open Adapter"
#                                  box, the title says it is only asking;
#                                  the asked servers drawn (screenshot); the
#                                  view buttons ask nothing, F5 a round
# Needs root or user namespaces; exits 77 (skipped) without them.
set -euo pipefail
program=$(realpath "$1")
fake=$(realpath "$2")
shots=${3:-}

fail() { echo "FAIL: $*" >&2; exit 1; }
# A mount namespace too, for a name server of the test's own.
. "$(dirname "$0")/own_network.sh" --mount -- "$@"

# A game folder, so that the program's lines on standard error are only its own.
stand_in_game "$work/game"
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config WINEPREFIX=$work/home/wine
run() { "$program" --game-dir "$work/game" "$@"; }

stop_fake_servers() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
# Interrupts the run in the background, `asker`, and leaves its exit status
# in `status`.
interrupt_asker() {
  kill -INT "$asker"
  set +e
  wait "$asker"
  status=$?
  set -e
}

# Four servers of different shapes: A with a dozen long player names, B
# dedicated and closed with players of its own, C sending one datagram per
# section, D on another port. E never answers.
start_servers() {
  local size=$1
  stand_in_servers --bind 127.0.0.2 --silent 127.0.0.5 --players 12 --packet-size "$size"
  stand_in_servers --bind 127.0.0.3 --dedicated --closed --packet-size "$size" \
    --player "Kabuto:Red:12:3:95" --player "Sea Reaper:Blue:0:7:120" \
    --player "Mecc Étoile:Green:4:4:60"
  stand_in_servers --bind 127.0.0.4 --players 16 --packet-per-section --packet-size "$size"
  stand_in_servers --bind 127.0.0.6:8920 --players 2 --packet-size "$size" --mapname "Three Way Island"
}

# The table without what differs from run to run: times and round trips.
# With `expect`, checks that the servers are exactly the given addresses, each
# with the players its stand-in has.
table() {
  python3 - "$@" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
servers = data["servers"]
for s in servers:
    for key in ("Created", "Received", "RoundTrip"):
        s.pop(key, None)
servers.sort(key=lambda s: (s["Address"], s["HostPort"]))
if len(sys.argv) > 2:
    players = {
        "127.0.0.2": ["Player number %02d of the fake server" % i for i in range(12)],
        "127.0.0.3": ["[Server]", "Kabuto", "Sea Reaper", "Mecc Étoile"],
        "127.0.0.4": ["Player number %02d of the fake server" % i for i in range(16)],
        "127.0.0.6": ["Player number %02d of the fake server" % i for i in range(2)],
    }
    want = sys.argv[2].split(",")
    got = [s["Address"] for s in servers]
    if got != want:
        sys.exit("servers %s, expected %s" % (got, want))
    for s in servers:
        names = [p["Name"] for p in s["Players"] if p]
        if names != players[s["Address"]]:
            sys.exit("%s has players %s, expected %s" % (s["Address"], names, players[s["Address"]]))
        if any(p["TeamNo"] < 1 or p["Frags"] < 0 for p in s["Players"] if p):
            sys.exit("%s has a player without team or frags: %s" % (s["Address"], s["Players"]))
print(json.dumps(servers, sort_keys=True, indent=1, ensure_ascii=False))
EOF
}

# --- Asking, with replies split at three sizes ---------------------------------
asked="127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.6"
for size in 300 400 1400; do
  start_servers "$size"
  run --json --query 127.0.0.2 --query 127.0.0.3:8911 --query 127.0.0.4 \
    --query 127.0.0.6:8920 --query 127.0.0.5 --once >"$work/asked-$size.json" 2>"$work/err-$size.txt" ||
    fail "--once at $size bytes exited $?: $(cat "$work/err-$size.txt")"
  stop_fake_servers
  table "$work/asked-$size.json" "$asked" >"$work/table-$size.txt" || fail "asking at $size bytes"
  [ "$(cat "$work/err-$size.txt")" = "vantorel: 127.0.0.5 did not answer (3 tries)" ] ||
    fail "standard error at $size bytes: $(cat "$work/err-$size.txt")"
  python3 -c '
import json, sys
for s in json.load(open(sys.argv[1]))["servers"]:
    if not 0 <= s["RoundTrip"] < 2000:
        sys.exit("%s: RoundTrip %s" % (s["Address"], s["RoundTrip"]))' "$work/asked-$size.json" ||
    fail "round trips at $size bytes"
done
cmp -s "$work/table-300.txt" "$work/table-1400.txt" ||
  fail "split at 300 bytes the table differs: $(diff "$work/table-300.txt" "$work/table-1400.txt" | head -20)"
cmp -s "$work/table-400.txt" "$work/table-1400.txt" ||
  fail "split at 400 bytes the table differs: $(diff "$work/table-400.txt" "$work/table-1400.txt" | head -20)"
echo "asking: 4 servers with all their players at 300, 400 and 1400 bytes; the silent one named"

# --- Listening to someone else's questions ---------------------------------------
start_servers 300
"$program" --game-dir "$work/game" --json -i lo --seconds 3 >"$work/heard.json" \
  2>"$work/heard-err.txt" &
listener=$!
sleep 1
python3 - <<'EOF'
import socket, time
asker = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for address in ("127.0.0.2", "127.0.0.3", "127.0.0.4"):
    asker.sendto(b"\\status\\", (address, 8911))
time.sleep(0.5)
EOF
wait "$listener" || fail "-i lo exited $?: $(cat "$work/heard-err.txt")"
# Both roads at once: every reply arrives on the socket and in the capture.
run --json -i lo --query 127.0.0.2 --query 127.0.0.3 --query 127.0.0.4 --once \
  >"$work/both.json" 2>"$work/both-err.txt" || fail "-i lo --query exited $?: $(cat "$work/both-err.txt")"
# A line a published record: each reply, seen on both roads, is published
# once, split (the others) or whole in one datagram (F); one round streamed
# by itself ends with its last answer.
stand_in_servers --bind 127.0.0.7 --players 3 --packet-size 1400
run --json-lines -v -i lo --query 127.0.0.2 --query 127.0.0.3 --query 127.0.0.4 \
  --query 127.0.0.7 --seconds 3 >"$work/both.lines" 2>"$work/both-lines-err.txt" ||
  fail "--json-lines -i lo --query exited $?"
# The capture did see the replies (the counts of -v), so each came twice.
grep -qE '^vantorel: [1-9][0-9]* frames captured' "$work/both-lines-err.txt" ||
  fail "the capture beside the questions saw nothing: $(cat "$work/both-lines-err.txt")"
run --json-lines --query 127.0.0.2 --query 127.0.0.3 --query 127.0.0.4 --query 127.0.0.7 \
  --once >"$work/once.lines" 2>"$work/once-lines-err.txt" || fail "--json-lines --once exited $?"
stop_fake_servers
for lines in both once; do
  python3 - "$work/$lines.lines" <<'EOF' || fail "--json-lines ($lines): $(cut -c1-120 "$work/$lines.lines")"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1])]
got = sorted((r["Address"], len([p for p in r["Players"] if p])) for r in records)
want = [("127.0.0.2", 12), ("127.0.0.3", 4), ("127.0.0.4", 16), ("127.0.0.7", 3)]
if got != want:
    sys.exit("published %s, expected each server once: %s" % (got, want))
EOF
done
table "$work/heard.json" "127.0.0.2,127.0.0.3,127.0.0.4" >"$work/heard.txt" || fail "listening"
table "$work/both.json" "127.0.0.2,127.0.0.3,127.0.0.4" >"$work/both.txt" || fail "both roads"
python3 - "$work/table-1400.txt" >"$work/asked-8911.txt" <<'EOF'
import json, sys
servers = [s for s in json.load(open(sys.argv[1])) if s["Address"] != "127.0.0.6"]
print(json.dumps(servers, sort_keys=True, indent=1, ensure_ascii=False))
EOF
cmp -s "$work/heard.txt" "$work/asked-8911.txt" ||
  fail "captured replies give another table: $(diff "$work/heard.txt" "$work/asked-8911.txt" | head -20)"
cmp -s "$work/both.txt" "$work/asked-8911.txt" ||
  fail "asking while listening gives another table: $(diff "$work/both.txt" "$work/asked-8911.txt" | head -20)"
echo "listening on lo: the captured split replies give the same table, alone and beside asking;"
echo "  each reply seen on both roads is published once"

# --- A split reply whose last part never comes -----------------------------------
# A server that sends only the first of two parts: a live run publishes what
# came once its second is over, while the run goes on, not at the run's end.
python3 - "$work/half-ready" <<'EOF' &
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.8", 8911))
open(sys.argv[1], "w").close()
while True:
    data, peer = s.recvfrom(2048)
    if data.startswith(b"\\status\\"):
        s.sendto(b"\\gamename\\giants\\gamever\\1.400\\hostname\\Half a reply\\hostport\\19711"
                 b"\\mapname\\Three Way Island\\gametype\\Team Deathmatch\\numplayers\\1"
                 b"\\maxplayers\\8\\gamemode\\openplaying\\queryid\\7.1", peer)
EOF
pids+=($!)
for _ in $(seq 100); do [ -f "$work/half-ready" ] && break; sleep 0.1; done
run --json-lines --query 127.0.0.8 --seconds 8 2>"$work/half-err.txt" | python3 -c '
import json, sys, time
start = time.monotonic()
for line in sys.stdin:
    record = json.loads(line)
    print("%.1f\t%s\t%s" % (time.monotonic() - start, record["Address"], record["HostName"]))
' >"$work/half.txt" || fail "--json-lines with half a reply exited $?: $(cat "$work/half-err.txt")"
stop_fake_servers
python3 - "$work/half.txt" <<'EOF' || fail "half a reply: $(cat "$work/half.txt")"
import sys
lines = [l.split("\t") for l in open(sys.argv[1]).read().splitlines()]
if not lines or lines[0][1:] != ["127.0.0.8", "Half a reply"]:
    sys.exit("no record of the half reply")
if float(lines[0][0]) > 5.0:
    sys.exit("published after %s s, at the run's end" % lines[0][0])
EOF
echo "a split reply missing its last part: published live after its second, before the run ends"

# --- A thousand servers in one list ------------------------------------------------
for i in $(seq 0 999); do echo "127.0.$((10 + i / 250)).$((1 + i % 250))"; done >"$work/thousand"
{ echo "# a thousand stand-ins"; sed 's/$/:8911/' "$work/thousand"; } >"$work/servers"
stand_in_servers --bind-file "$work/thousand" --players 4 --delay-ms 20 --log "$work/held.log"
start=$(date +%s%N)
run --json --servers "$work/servers" --once >"$work/thousand.json" 2>"$work/thousand-err.txt" ||
  fail "--servers exited $?: $(cat "$work/thousand-err.txt")"
took=$((($(date +%s%N) - start) / 1000000))
stop_fake_servers
[ ! -s "$work/thousand-err.txt" ] || fail "a thousand servers: $(head -5 "$work/thousand-err.txt")"
python3 - "$work/thousand.json" "$work/held.log" <<'EOF' || fail "a thousand servers"
import json, sys
servers = json.load(open(sys.argv[1]))["servers"]
full = [s for s in servers if len([p for p in s["Players"] if p]) == 4]
if len(servers) != 1000 or len(full) != 1000:
    sys.exit("%d servers, %d with all 4 players, of 1000" % (len(servers), len(full)))
lines = open(sys.argv[2]).read().split()
asked, held = len(lines) // 3, max(int(n) for n in lines[2::3])
if asked != 1000:
    sys.exit("the servers were asked %d times, not once each" % asked)
if held < 100:
    sys.exit("the servers held only %d questions at once: the round waits on a cap" % held)
print("a thousand servers: all with their players, asked once each, %d held at once" % held)
EOF
echo "a thousand servers: one round in $took ms (timeout 2000 ms)"
[ "$took" -lt 4000 ] || fail "one round of a thousand took $took ms, more than twice the timeout"

# --- Names that lead nowhere -------------------------------------------------------
stand_in_servers --bind 127.0.0.2 --players 3
run --json --query no-such-server.invalid --query 10.20.30.40 --query 127.0.0.2 --once \
  >"$work/nowhere.json" 2>"$work/nowhere-err.txt" || fail "exited $?: $(cat "$work/nowhere-err.txt")"
stop_fake_servers
grep -q '^vantorel: cannot resolve no-such-server.invalid: ' "$work/nowhere-err.txt" ||
  fail "no line for the unresolvable name: $(cat "$work/nowhere-err.txt")"
grep -qx 'vantorel: cannot reach 10.20.30.40: Network is unreachable' "$work/nowhere-err.txt" ||
  fail "no line for the unreachable address: $(cat "$work/nowhere-err.txt")"
[ "$(wc -l <"$work/nowhere-err.txt")" -eq 2 ] || fail "standard error: $(cat "$work/nowhere-err.txt")"
grep -q '"Address":"127.0.0.2".*"Player number 02 of the fake server"' "$work/nowhere.json" ||
  fail "the reachable server lost something: $(head -c 300 "$work/nowhere.json")"
echo "unresolvable and unreachable: a line each, the reachable server complete"

# --- Nobody that can be asked -------------------------------------------------------
# A --once run whose own servers all fail to resolve asked nobody: it prints
# its empty table and fails; a list that names nobody at all is a mistake on
# the command line. Each case: file contents, extra options, status, the last
# line on standard error.
nobody_cases=(
  'no-such-a.invalid\nno-such-b.invalid:8912|--servers|1|vantorel: no server could be asked: none of those given resolved'
  'not a server\nno-such-a.invalid|--servers|1|vantorel: no server could be asked: none of those given resolved'
  '|--query=no-such-a.invalid|1|vantorel: no server could be asked: none of those given resolved'
  '|--servers|2|vantorel: --once: no server to ask (--query, --servers, --lan or --master)'
  'not a server|--servers|2|vantorel: --once: no server to ask (--query, --servers, --lan or --master)'
)
for case in "${nobody_cases[@]}"; do
  IFS='|' read -r lines option want_status want_line <<<"$case"
  if [ -n "$lines" ]; then printf '%b\n' "$lines" >"$work/nobody.txt"; else : >"$work/nobody.txt"; fi
  if [ "$option" = --servers ]; then args=(--servers "$work/nobody.txt"); else args=("$option"); fi
  set +e
  run --json --once "${args[@]}" >"$work/nobody.json" 2>"$work/nobody-err.txt"
  status=$?
  set -e
  what="$option '$lines'"
  [ "$status" -eq "$want_status" ] ||
    fail "$what: status $status, not $want_status: $(cat "$work/nobody-err.txt")"
  [ "$(tail -n 1 "$work/nobody-err.txt")" = "$want_line" ] ||
    fail "$what: standard error ends otherwise: $(cat "$work/nobody-err.txt")"
  if [ "$want_status" -eq 1 ]; then
    grep -q '^{"servers":\[\],' "$work/nobody.json" ||
      fail "$what: not the empty table: $(head -c 300 "$work/nobody.json")"
  fi
done
echo "nobody that can be asked: status 1 with the empty table, or 2 for no server named"

# --- A name server that never answers ---------------------------------------------
# Names are looked up side by side: four slow names cost the round about one
# name server timeout (4 s here), not four; a stop while they are looked up
# ends the run at once.
printf 'nameserver 127.0.0.53\noptions timeout:4 attempts:1\n' >"$work/resolv.conf"
if mount --bind "$work/resolv.conf" /etc/resolv.conf 2>/dev/null; then
  python3 -c '
import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.53", 53))
open("'"$work"'/dns-ready", "w").close()
time.sleep(600)' &
  pids+=($!)
  for _ in $(seq 50); do [ -f "$work/dns-ready" ] && break; sleep 0.1; done
  stand_in_servers --bind 127.0.0.2 --players 3
  start=$(date +%s%N)
  run --json --query slow-a.example --query slow-b.example --query slow-c.example \
    --query slow-d.example --query 127.0.0.2 --once >"$work/slow.json" 2>"$work/slow-err.txt" ||
    fail "slow names: exited $?: $(cat "$work/slow-err.txt")"
  took=$((($(date +%s%N) - start) / 1000000))
  for name in slow-a slow-b slow-c slow-d; do
    grep -q "^vantorel: cannot resolve $name.example: " "$work/slow-err.txt" ||
      fail "no line for $name.example: $(cat "$work/slow-err.txt")"
  done
  grep -q '"Address":"127.0.0.2".*"Player number 02 of the fake server"' "$work/slow.json" ||
    fail "slow names: the server by address lost something: $(head -c 300 "$work/slow.json")"
  echo "four names that never resolve: a line each, the round took $took ms"
  [ "$took" -lt 8000 ] || fail "four slow names held the round up $took ms: one after the other"
  "$program" --game-dir "$work/game" --json --query slow-e.example --once \
    >"$work/slow-stop.json" 2>"$work/slow-stop-err.txt" &
  asker=$!
  sleep 1
  kill -INT "$asker"
  for _ in $(seq 15); do kill -0 "$asker" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$asker" 2>/dev/null; then
    wait "$asker" || true
    fail "SIGINT while a name was looked up: the run waited for the name server"
  fi
  set +e
  wait "$asker"
  status=$?
  set -e
  [ "$status" -eq 130 ] || fail "SIGINT while a name was looked up: status $status, not 130"
  stop_fake_servers
  umount /etc/resolv.conf
  echo "SIGINT while a name is looked up: ends at once, status 130"
else
  echo "slow name server part skipped: /etc/resolv.conf cannot be replaced here"
fi

# --- A stop in the middle of a round ----------------------------------------------
stand_in_servers --bind 127.0.0.2 --silent 127.0.0.3 --silent 127.0.0.4 --players 3
"$program" --game-dir "$work/game" --json --query 127.0.0.2 --query 127.0.0.3 \
  --query 127.0.0.4 --once >"$work/stopped.json" 2>"$work/stopped-err.txt" &
asker=$!
sleep 1
interrupt_asker
stop_fake_servers
[ "$status" -eq 130 ] || fail "SIGINT during a round: status $status, not 130"
grep -qx 'vantorel: query round stopped: 1 of 3 servers had answered' "$work/stopped-err.txt" ||
  fail "no line for the stopped round: $(cat "$work/stopped-err.txt")"
table "$work/stopped.json" >/dev/null
grep -q '"Address":"127.0.0.2".*"Player number 02 of the fake server"' "$work/stopped.json" ||
  fail "the table so far is missing: $(head -c 300 "$work/stopped.json")"
echo "SIGINT during a round: the table so far, status 130"

# --- A --seconds longer than poll's milliseconds ---------------------------------
# 4294968 s is 2^32 ms and a bit: the run must go on until the signal, not end
# after the 704 ms that are left over in 32 bits.
stand_in_servers --bind 127.0.0.2 --players 3
"$program" --game-dir "$work/game" --json --query 127.0.0.2 --seconds 4294968 \
  >"$work/long.json" 2>"$work/long-err.txt" &
asker=$!
sleep 2
interrupt_asker
stop_fake_servers
[ "$status" -eq 130 ] || fail "--seconds 4294968: status $status, not 130 at SIGINT after 2 s"
grep -q '"Address":"127.0.0.2"' "$work/long.json" || fail "--seconds 4294968: no table"
echo "--seconds 4294968 runs until the signal"

# --- The local network, by broadcast ----------------------------------------------
# A second namespace on the far side of a veth pair holds the server.
unshare --net sleep 600 &
far=$!
pids+=("$far")
sleep 0.2
ip link add vtl0 type veth peer name vtl1
ip link set vtl1 netns "$far"
ip addr add 10.89.0.1/24 broadcast 10.89.0.255 dev vtl0
ip link set vtl0 up
nsenter --net=/proc/$far/ns/net sh -c \
  'ip link set lo up && ip addr add 10.89.0.2/24 broadcast 10.89.0.255 dev vtl1 && ip link set vtl1 up'
ready=$work/lan-ready
nsenter --net=/proc/$far/ns/net python3 "$fake" --bind 0.0.0.0 --hostname "LAN party" \
  --players 5 --packet-size 300 --ready-file "$ready" &
pids+=($!)
for _ in $(seq 100); do [ -f "$ready" ] && break; sleep 0.1; done
run --json --lan --once >"$work/lan.json" 2>"$work/lan-err.txt" || fail "--lan exited $?"
python3 - "$work/lan.json" <<'EOF' || fail "--lan: $(cat "$work/lan-err.txt")"
import json, sys
servers = json.load(open(sys.argv[1]))["servers"]
got = [(s["Address"], s["HostName"], len([p for p in s["Players"] if p])) for s in servers]
if got != [("10.89.0.2", "LAN party", 5)]:
    sys.exit("--lan found %s" % got)
EOF
echo "--lan: the server on the far side of the veth pair, with its 5 players"

# --- The window, asking without capture rights -------------------------------------
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "window part skipped: Xvfb or xdotool missing"
  exit 0
fi
start_servers 400
own_x_socket_folder || fail "cannot mount a socket folder for the display"
own_x_display -nolock
# Every capability gone, so that capture on lo is refused as for a user
# without the right.
# One more server counts the questions: a round at the start, none for the
# view buttons, one for F5.
stand_in_servers --bind 127.0.0.8 --players 1 --log "$work/window-asked.log"
setpriv --bounding-set=-all --inh-caps=-all -- "$program" --game-dir "$work/game" -i lo \
  --query 127.0.0.2 --query 127.0.0.3 --query 127.0.0.4 --query 127.0.0.6:8920 \
  --query 127.0.0.8 2>"$work/window-err.txt" &
window=$!
pids+=("$window")
id=
for _ in $(seq 100); do
  id=$(xdotool search --onlyvisible --name '^Vantorel' 2>/dev/null | head -1) || true
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no window; standard error: $(cat "$work/window-err.txt")"
sleep 5  # the answers come, the list is drawn and the splash has faded
xdotool search --name '^Error$' >/dev/null 2>&1 && fail "the window showed an error box"
title=$(xdotool getwindowname "$id")
[ "$title" = "Vantorel - only asking the servers, not listening" ] ||
  fail "window title \"$title\"; standard error: $(cat "$work/window-err.txt")"
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  import -window "$id" "$shots/asking.png"
  # The list area under the top panel holds the bands of the asked servers.
  lit=$(convert "$shots/asking.png" -crop 785x460+0+41 +repage -fill white +opaque black \
          -colorspace gray -format '%[fx:mean]' info:)
  echo "window: ${lit} of the list area drawn ($shots/asking.png)"
  awk -v lit="$lit" 'BEGIN { exit !(lit > 0.05) }' || fail "the list of asked servers is empty"
  # "All" shows the full and the closed server too.
  xdotool mousemove --window "$id" 348 20 click 1
  sleep 1
  import -window "$id" "$shots/asking-all.png"
fi
asked() { wc -l <"$work/window-asked.log"; }
[ "$(asked)" -eq 1 ] || fail "the window asked $(asked) times at its start, not once"
for x in 204 252 304 348; do  # Open, Closed, Outdated, All
  xdotool mousemove --window "$id" "$x" 20 click 1
done
sleep 1
[ "$(asked)" -eq 1 ] || fail "the view buttons sent questions: $(asked) in all"
xdotool windowfocus --sync "$id" key F5
for _ in $(seq 20); do [ "$(asked)" -ge 2 ] && break; sleep 0.1; done
[ "$(asked)" -eq 2 ] || fail "F5 asked $(($(asked) - 1)) times, not once"
echo "window: one round at the start, none for the view buttons, one for F5"
kill -TERM "$window"
wait "$window" 2>/dev/null || true
echo "window: no box, the title says it only asks"
