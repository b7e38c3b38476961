#!/usr/bin/env bash
# Two stand-in servers on one host, answering on query ports 8911 and 8912,
# in a network namespace of this test's own:
#   --json --query both --once      two entries, each with its QueryPort, and
#                                   the watch of the second keyed 10.77.0.2:8912
#   --master with two entries for   each reply takes the list entry whose game
#   that host (game ports 19711,    port is its hostport: two entries, neither
#   19712) and one silent host      shown from the list; the silent host is
# Exit 77 (skipped) without the rights to make a namespace.
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/own_network.sh" -- "$@"
# The list may name only addresses a game server can have: the stand-ins
# live on a private network of the namespace's own, not on loopback.
ip route add local 10.77.0.0/24 dev lo

# The game ports 19711 and 19712 beside the query ports.
stand_in_servers --bind 10.77.0.2:8911 --bind 10.77.0.2:8912 --game-port-offset 10800 --players 2
python3 - "$work" <<'PY'
import json, sys
def entry(address, port, name):
    return {"gameName": "Giants", "version": {"major": 1, "minor": 400, "build": 0, "revision": 0},
            "sessionName": name, "port": port, "mapName": "WNM_3WAY_L1", "gameType": "GTypeDM",
            "numPlayers": 0, "maxPlayers": 8, "gameState": "openplaying", "playerInfo": [],
            "hostIpAddress": address}
json.dump([entry("10.77.0.2", 19712, "Listed Second"), entry("10.77.0.2", 19711, "Listed First"),
           entry("10.77.0.4", 19711, "Listed Silent")], open(sys.argv[1] + "/servers.json", "w"))
PY
stand_in_community_list
export XDG_CONFIG_HOME="$work/config" WINEPREFIX="$work/wine"

json=$("$program" --json --query 10.77.0.2 --query 10.77.0.2:8912 --watch 10.77.0.2:8912 \
  --once 2>"$work/err") || fail "the run failed: $(cat "$work/err")"
python3 - "$json" <<'PY' || fail "not two servers: $json"
import json, sys
table = json.loads(sys.argv[1])
got = [(s["Address"], s["QueryPort"], s["HostPort"], s["HostName"], len([p for p in s["Players"] if p]))
       for s in table["servers"]]
assert sorted(got) == [("10.77.0.2", 8911, 19711, "Fake 10.77.0.2:8911", 2),
                       ("10.77.0.2", 8912, 19712, "Fake 10.77.0.2:8912", 2)], got
history = table["histories"]["10.77.0.2:8912"]
assert history and all(r["HostName"] == "Fake 10.77.0.2:8912" for r in history), history
assert list(table["histories"]) == ["10.77.0.2:8912"], table["histories"].keys()
PY

# The list asks 10.77.0.2 on 8911 by itself; the second server is asked by name.
json=$("$program" --json --master "http://127.0.0.1:$port/servers.json" --query 10.77.0.2:8912 \
  --once 2>"$work/err") || fail "the run with the list failed: $(cat "$work/err")"
python3 - "$json" <<'PY' || fail "the replies did not take their list entries: $json"
import json, sys
got = sorted((s["Address"], s["QueryPort"], s["HostPort"], s["HostName"], s["Listed"])
             for s in json.loads(sys.argv[1])["servers"])
assert got == [("10.77.0.2", 8911, 19711, "Fake 10.77.0.2:8911", False),
               ("10.77.0.2", 8912, 19712, "Fake 10.77.0.2:8912", False),
               ("10.77.0.4", 8911, 19711, "Listed Silent", True)], got
PY
echo "two servers on one host ok"
