#!/usr/bin/env bash
# --json-lines as a script meets it: one JSON object a line for the sample
# evening, each server's last line equal to its entry in the --json table,
# and lines coming out of a pipe while the capture is still being written.
set -euo pipefail
program=$1
sample=$2
export WINEPREFIX
WINEPREFIX=$(mktemp -d)
trap 'rm -rf "$WINEPREFIX"' EXIT

python3 - "$program" "$sample" <<'CHECK'
import json, os, select, struct, subprocess, sys, threading, time

program, sample = sys.argv[1], sys.argv[2]

def fail(text):
    sys.exit("FAIL: " + text)

# The sample, read in one go and as a stream.
lines = subprocess.run([program, "-r", sample, "--json-lines"], check=True,
                       capture_output=True, text=True).stdout
table = json.loads(subprocess.run([program, "-r", sample, "--json"], check=True,
                                  capture_output=True, text=True).stdout)["servers"]
if not lines.endswith("\n"):
    fail("the stream does not end with a whole line")
last = {}
for number, line in enumerate(lines.splitlines(), 1):
    try:
        record = json.loads(line)
    except ValueError as error:
        fail(f"line {number} is no JSON: {error}: {line[:80]}")
    if not isinstance(record, dict) or record.pop("type", None) != "server":
        fail(f'line {number} is no object with "type":"server"')
    last[record["Address"]] = record
if len(table) != 12 or sorted(last) != sorted(s["Address"] for s in table):
    fail(f"the stream names {len(last)} servers, the table {len(table)}")
for server in table:
    if last[server["Address"]] != server:
        fail(f"the last line of {server['Address']} is not its --json entry")
print(f"evening: {len(lines.splitlines())} lines, each server's last equal to --json")

# A writer that has sent the first half of the capture and waits: the
# lines of that half are out before it sends the rest.
with open(sample, "rb") as f:
    data = f.read()
if struct.unpack("<I", data[:4])[0] != 0xA1B2C3D4:
    fail("the sample is not a little-endian pcap file")
records, at = [], 24
while at < len(data):
    length = struct.unpack("<I", data[at + 8:at + 12])[0]
    records.append(data[at:at + 16 + length])
    at += 16 + length
half = len(records) // 2
reader = subprocess.Popen([program, "-r", "-", "--json-lines"], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
go_on = threading.Event()
def write():
    # On a thread of its own: the reader's output must be read meanwhile.
    try:
        reader.stdin.write(data[:24] + b"".join(records[:half]))
        reader.stdin.flush()
        go_on.wait(30)
        reader.stdin.write(b"".join(records[half:]))
        reader.stdin.close()
    except BrokenPipeError:
        pass
writer = threading.Thread(target=write)
writer.start()
early = b""
deadline = time.monotonic() + 20
while b"\n" not in early and time.monotonic() < deadline:
    ready, _, _ = select.select([reader.stdout], [], [], 0.5)
    if ready:
        chunk = os.read(reader.stdout.fileno(), 65536)
        if not chunk:
            break
        early += chunk
held_back = not go_on.is_set()
go_on.set()
if b"\n" not in early or not held_back:
    reader.kill()
    writer.join()
    fail("no line came out while the writer held back the second half")
rest = reader.stdout.read()
writer.join()
if reader.wait(timeout=20) != 0:
    fail(f"the reader of the pipe exited with {reader.returncode}")
if (early + rest).decode() != lines:
    fail("the piped stream differs from the one read from the file")
early_lines = early.count(b"\n")
print(f"growing pipe: {early_lines} lines before the writer went on")
CHECK
echo "json lines ok"
