#!/usr/bin/env bash
# Split replies that go wrong on the way, from stand-in servers in a network
# namespace of this test's own, asked by the real program:
#   a part lost at every round    the reply shows what came, and no player
#                                 made up of another part's numbers
#   a part sent 2 s late          merged in: the whole reply in the end, and
#                                 in --json-lines first what came in time
# Exit 77 (skipped) without the rights to make a namespace.
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/own_network.sh" -- "$@"

# Small datagrams: six players' long names and numbers take several parts,
# and a player's keys fall into two of them.
common=(--players 6 --packet-size 200)
stand_in_servers --bind 127.0.0.2 "${common[@]}" --lose-part 2
stand_in_servers --bind 127.0.0.3 "${common[@]}" --late-part 2:2000
export XDG_CONFIG_HOME="$work/config" WINEPREFIX="$work/wine"

# Long enough for the late part and the wait after it.
"$program" --json-lines --query 127.0.0.2 --query 127.0.0.3 --seconds 5 >"$work/lines" \
  2>"$work/err" || fail "the run failed: $(cat "$work/err")"
python3 - "$work/lines" <<'PY' || fail "wrong replies: $(cat "$work/lines")"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
by = {}
for l in lines:
    if l.get("type") == "server":
        by.setdefault(l["Address"], []).append(l)
want = ["Player number %02d of the fake server" % i for i in range(6)]
def names(record):
    return [p["Name"] if p else None for p in record["Players"]]
for address, records in by.items():
    for r in records:
        for p in r["Players"]:
            assert p is None or p["Name"] in want, (address, "a player no server has", p)
lost = by["127.0.0.2"][-1]
assert lost["HostName"] == "Fake 127.0.0.2:8911", lost
shown = [n for n in names(lost) if n]
assert 0 < len(shown) < 6, ("the lost part's players", names(lost))
late = by["127.0.0.3"]
assert names(late[-1]) == want, ("not whole in the end", names(late[-1]))
assert len([n for n in names(late[0]) if n]) < 6, ("the first publish came whole", names(late[0]))
PY
echo "split reply faults ok"
