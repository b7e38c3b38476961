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
tests=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "${VANTOREL_PRIVATE_NETWORK:-}" ]; then
  export VANTOREL_PRIVATE_NETWORK=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n "$0" "$@"
  elif unshare -rn true 2>/dev/null; then
    exec unshare -rn "$0" "$@"
  fi
  echo "SKIP: no network namespace of our own (needs root or user namespaces)"
  exit 77
fi
ip link set lo up

. "$(dirname "$0")/work_folder.sh"

# Small datagrams: six players' long names and numbers take several parts,
# and a player's keys fall into two of them.
common=(--players 6 --packet-size 200)
python3 "$tests/fake_server/fake_giants_server.py" --bind 127.0.0.2 "${common[@]}" \
  --lose-part 2 --ready-file "$work/ready-lost" &
pids+=($!)
python3 "$tests/fake_server/fake_giants_server.py" --bind 127.0.0.3 "${common[@]}" \
  --late-part 2:2000 --ready-file "$work/ready-late" &
pids+=($!)
for _ in $(seq 100); do
  [ -e "$work/ready-lost" ] && [ -e "$work/ready-late" ] && break
  sleep 0.1
done
[ -e "$work/ready-lost" ] && [ -e "$work/ready-late" ] || fail "the stand-in servers did not start"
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
