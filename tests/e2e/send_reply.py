#!/usr/bin/env python3
# Sends the first frame of a capture file that comes from UDP port 8911 out
# of an interface:  send_reply.py FILE INTERFACE
import socket, struct, sys

path, ifname = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
magic = struct.unpack('<I', data[:4])[0]
end = '<' if magic in (0xa1b2c3d4, 0xa1b23c4d) else '>'
link = struct.unpack(end + 'I', data[20:24])[0]
assert link == 1, link
at = 24
while at + 16 <= len(data):
    _, _, caplen, _ = struct.unpack(end + 'IIII', data[at:at + 16])
    frame = data[at + 16:at + 16 + caplen]
    at += 16 + caplen
    if len(frame) > 42 and frame[12:14] == b'\x08\x00' and frame[23] == 17:
        ihl = (frame[14] & 15) * 4
        if struct.unpack('>H', frame[14 + ihl:16 + ihl])[0] == 8911:
            s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
            s.bind((ifname, 0))
            s.send(frame)
            sys.exit(0)
sys.exit('no reply from port 8911 in ' + path)
