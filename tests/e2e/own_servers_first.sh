#!/usr/bin/env bash
# A community list of 1,024 servers that never answer beside one server of
# the user's own (--query), in a network namespace of this test's own:
#   --interval 2 --seconds 9   the own server is asked at every interval,
#                              and the run ends at its ninth second with it
#   --once                     ends within 10 s, the own server in its table
#   a hostile list             multicast, broadcast, unspecified, loopback and
#                              link-local entries are never sent a datagram,
#                              each kind with one line on standard error
# Exit 77 (skipped) without the rights to make a namespace.
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/own_network.sh" -- "$@"
# The listed servers live on a private network of the namespace's own where
# nobody listens: each of them is silent.
ip route add local 10.77.0.0/16 dev lo

stand_in_servers --bind 127.0.0.2 --players 2 --log "$work/own.log"
python3 - "$work/servers.json" <<'PY'
import json, sys
entries = [{"gameName": "Giants", "sessionName": "Silent %d" % i, "port": 19711,
            "hostIpAddress": "10.77.%d.%d" % (i // 250, i % 250 + 1)} for i in range(1024)]
json.dump(entries, open(sys.argv[1], "w"))
PY
stand_in_community_list
export XDG_CONFIG_HOME="$work/config" WINEPREFIX="$work/wine"

# --- The own server at every interval; --seconds ends the run ---------------------
start=$(date +%s%N)
"$program" --json --query 127.0.0.2 --master "http://127.0.0.1:$port/api/servers" \
  --interval 2 --seconds 9 >"$work/long.json" 2>"$work/long-err.txt" ||
  fail "the run failed: $(tail -n5 "$work/long-err.txt")"
took=$((($(date +%s%N) - start) / 1000000))
[ "$took" -lt 12000 ] || fail "--seconds 9 ran $took ms"
asked=$(grep -c ' 127.0.0.2:8911 ' "$work/own.log" || true)
[ "$asked" -ge 4 ] || fail "the own server was asked $asked times in 9 s at an interval of 2 s"
python3 - "$work/long.json" <<'PY' || fail "wrong table"
import json, sys
servers = {s["Address"]: s for s in json.load(open(sys.argv[1]))["servers"]}
own = servers.get("127.0.0.2")
assert own and not own["Listed"] and own["HostName"] == "Fake 127.0.0.2:8911", own
assert len(servers) == 1025, len(servers)
PY
[ "$(grep -c 'did not answer' "$work/long-err.txt")" -le 9 ] ||
  fail "a line for each silent listed server: $(grep -c 'did not answer' "$work/long-err.txt")"
echo "1,024 silent listed servers: the own one asked $asked times in 9 s (interval 2 s); ended after $took ms"

# --- One round ends within 10 s ------------------------------------------------
start=$(date +%s%N)
"$program" --json --query 127.0.0.2 --master "http://127.0.0.1:$port/api/servers" \
  --once >"$work/once.json" 2>"$work/once-err.txt" ||
  fail "the --once run failed: $(tail -n5 "$work/once-err.txt")"
took=$((($(date +%s%N) - start) / 1000000))
[ "$took" -lt 10000 ] || fail "--once with 1,024 silent listed servers took $took ms"
grep -q '"HostName":"Fake 127.0.0.2:8911"' "$work/once.json" || fail "--once: the own server is missing"
grep -qx "vantorel: 1024 of the community list's servers did not answer" "$work/once-err.txt" ||
  fail "--once: no one line for the silent servers: $(cat "$work/once-err.txt")"
echo "--once with 1,024 silent listed servers: $took ms"

# --- A hostile list chooses no destination ----------------------------------------
# A network of an interface's own, whose broadcast address the list names.
ip addr add 10.78.0.1/24 dev lo
python3 - "$work/hostile.json" <<'PY'
import json, sys
bad = ["224.0.0.1", "239.255.255.250", "169.254.169.254", "0.0.0.0", "127.0.0.1",
       "127.255.255.255", "255.255.255.255", "10.78.0.255"]
json.dump([{"gameName": "Giants", "port": 19711, "hostIpAddress": a} for a in bad + ["192.0.2.9"]],
          open(sys.argv[1], "w"))
PY
# Whatever reaches this host on the query port, on any of its addresses.
python3 - "$work/caught" "$work/catcher-ready" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", 8911))
open(sys.argv[2], "w").close()
with open(sys.argv[1], "a", buffering=1) as out:
    while True:
        data, peer = s.recvfrom(2048)
        out.write("%s %r\n" % (peer[0], data))
PY
pids+=($!)
for _ in $(seq 100); do [ -e "$work/catcher-ready" ] && break; sleep 0.1; done
for lan in "" --lan; do
  "$program" --json --master "http://127.0.0.1:$port/hostile.json" $lan --once \
    >"$work/hostile.json.out" 2>"$work/hostile-err.txt" ||
    fail "the hostile list's run failed: $(cat "$work/hostile-err.txt")"
  for why in "multicast" "link-local" "0.0.0.0/8" "loopback" "limited broadcast" \
             "broadcast address of a local network"; do
    [ "$(grep -c "left out .*$why" "$work/hostile-err.txt")" -eq 1 ] ||
      fail "${lan:-without --lan}: not one line for $why: $(cat "$work/hostile-err.txt")"
  done
done
sleep 0.5
[ ! -s "$work/caught" ] || fail "datagrams reached this host: $(cat "$work/caught")"
grep -q 'left out 127.0.0.1, 127.255.255.255: loopback' "$work/hostile-err.txt" ||
  fail "the loopback line names its addresses: $(cat "$work/hostile-err.txt")"
echo "a hostile list: no datagram to its multicast, broadcast, unspecified, loopback or link-local entries"
