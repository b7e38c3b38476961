#!/usr/bin/env bash
# The community server list end to end on loopback, in a network namespace
# of its own: the list names two fake servers that answer and one that does
# not; a headless run with --master and --once shows all three, two from
# their replies and one from the list. Exit 77 (skipped) without the rights
# to make a namespace.
set -euo pipefail
program=$1
tests=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/own_network.sh" -- "$@"
# The list may name only addresses a game server can have: the stand-ins
# live on a private network of the namespace's own, not on loopback.
ip route add local 10.77.0.0/24 dev lo

# Their game ports are the list's 19711, so that each reply takes its entry.
stand_in_servers --bind 10.77.0.2 --bind 10.77.0.3 --game-port-offset 10800 \
  --silent 10.77.0.4 --players 3
cp "$tests/data/master/lan.json" "$work/servers.json"
stand_in_community_list

# A fresh configuration: no default server list of the user's.
export XDG_CONFIG_HOME="$work/config" WINEPREFIX="$work/wine"
json=$("$program" --json --master "http://127.0.0.1:$port/api/servers" --once 2>"$work/err") ||
  fail "the run failed: $(cat "$work/err")"

python3 - "$json" <<'PY' || fail "wrong table: $json"
import json, sys
listed = json.loads(sys.argv[1])["servers"]
servers = {s["Address"]: s for s in listed}
assert sorted(s["Address"] for s in listed) == ["10.77.0.2", "10.77.0.3", "10.77.0.4"], listed
for address in ("10.77.0.2", "10.77.0.3"):
    s = servers[address]
    assert not s["Listed"], s
    assert s["HostName"] == "Fake %s:8911" % address, s["HostName"]
    assert len([p for p in s["Players"] if p]) == 3, s["Players"]
    assert s["MaxPlayers"] == 16, s
silent = servers["10.77.0.4"]
assert silent["Listed"], silent
assert silent["HostName"] == "Behind A Firewall", silent
assert silent["GameVer"] == "1.498", silent
assert silent["HostPort"] == 19712 and silent["TimeLimit"] == 20, silent
assert silent["NumPlayers"] == 2 and silent["MaxPlayers"] == 8, silent
assert [p["Name"] for p in silent["Players"] if p] == ["Baz", "Timmy"], silent["Players"]
PY

# An entry whose players reach its maxPlayers is full, and so closed; one
# below its limit, or without one, is open.
python3 - "$work" <<'PY'
import json, sys
def entry(address, name, players, limit):
    e = {"gameName": "Giants", "version": {"major": 1, "minor": 400, "build": 0, "revision": 0},
         "sessionName": name, "port": 19711, "mapName": "WNM_3WAY_L1", "gameType": "GTypeDM",
         "numPlayers": players, "gameState": "openplaying", "playerInfo": [],
         "hostIpAddress": address}
    if limit is not None:
        e["maxPlayers"] = limit
    return e
json.dump([entry("10.77.0.4", "Full House", 4, 4), entry("10.77.0.5", "Room Left", 3, 8),
           entry("10.77.0.6", "No Limit Given", 5, None)], open(sys.argv[1] + "/full.json", "w"))
PY
json=$("$program" --json --master "http://127.0.0.1:$port/full.json" --once 2>"$work/err") ||
  fail "the run with limits failed: $(cat "$work/err")"
python3 - "$json" <<'PY' || fail "wrong limits: $json"
import json, sys
servers = {s["HostName"]: s for s in json.loads(sys.argv[1])["servers"]}
got = {name: (s["NumPlayers"], s["MaxPlayers"], s["State"]) for name, s in servers.items()}
assert got == {"Full House": (4, 4, "Closed"), "Room Left": (3, 8, "Open"),
               "No Limit Given": (5, 0, "Open")}, got
PY

# --json-lines writes the listed servers as the list shows them, then each
# reply as it comes.
"$program" --json-lines --master "http://127.0.0.1:$port/api/servers" --seconds 2 \
  >"$work/lines" 2>"$work/err" || fail "the --json-lines run failed: $(cat "$work/err")"
python3 - "$work/lines" <<'PY' || fail "wrong lines: $(cat "$work/lines")"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
got = [(l["Address"], l["Listed"]) for l in lines if l["type"] == "server"]
assert got[:3] == [("10.77.0.2", True), ("10.77.0.3", True), ("10.77.0.4", True)], got
assert sorted(got[3:]) == [("10.77.0.2", False), ("10.77.0.3", False)], got
PY

# A run of some length reads the list again every --interval and asks the
# servers it names now: the first answer names one server, the next all
# three.
python3 - "$work" <<'PY'
import json, sys
servers = json.load(open(sys.argv[1] + "/servers.json"))
json.dump(servers[:1], open(sys.argv[1] + "/first.json", "w"))
PY
json=$("$program" --json --master "http://127.0.0.1:$port/sequence/first.json,servers.json" \
  --seconds 4 --interval 1 2>"$work/err") || fail "the longer run failed: $(cat "$work/err")"
python3 - "$json" <<'PY' || fail "the list was not read again: $json"
import json, sys
servers = {s["Address"]: s for s in json.loads(sys.argv[1])["servers"]}
assert sorted(servers) == ["10.77.0.2", "10.77.0.3", "10.77.0.4"], sorted(servers)
assert not servers["10.77.0.2"]["Listed"] and not servers["10.77.0.3"]["Listed"], servers
assert servers["10.77.0.4"]["Listed"], servers["10.77.0.4"]
PY

# A list that cannot be read, whatever the reason, gives one line on
# standard error, and the servers named on the command line are still asked.
echo '[{"sessionName": "cut off' >"$work/malformed.json"
echo '{"servers": []}' >"$work/object.json"
while read -r list line; do
  json=$("$program" --json --master "$list" --query 10.77.0.2 --once 2>"$work/err") ||
    fail "$list: the run failed: $(cat "$work/err")"
  [ "$(grep -c "community server list" "$work/err")" -eq 1 ] && grep -q "$line" "$work/err" ||
    fail "$list: not the one line \"$line\": $(cat "$work/err")"
  grep -q '"HostName":"Fake 10.77.0.2:8911"' <<<"$json" || fail "$list: the asked server is missing: $json"
done <<CASES
http://127.0.0.1:9/api/servers could not be fetched
http://127.0.0.1:$port/status/500 answered HTTP 500
http://127.0.0.1:$port/redirect/malformed.json is not JSON
http://127.0.0.1:$port/object.json not an array
http://127.0.0.1:$port/huge sent more than 4 MB
CASES

# With nothing else to ask, a round whose list could not be read prints its
# empty table and fails.
status=0
json=$("$program" --json --master "http://127.0.0.1:$port/status/500" --once 2>"$work/err") ||
  status=$?
[ "$status" -eq 1 ] || fail "a round with only a failed list exited $status, not 1"
case "$json" in '{"servers":[],"installation":{'*) ;; *) fail "a round with only a failed list printed: $json" ;; esac
grep -q 'answered HTTP 500' "$work/err" || fail "no line for the failed list: $(cat "$work/err")"
echo "community list end to end ok"
