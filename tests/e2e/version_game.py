#!/usr/bin/env python3
"""Writes a stand-in game folder whose Giants.exe carries a version resource
(file version 1.4.9.9, so the game reads 1.499) and a capture file of
servers at 1.499, 1.400, 1.498 and 1.500 for it.

Usage: version_game.py GAME_FOLDER CAPTURE_FILE
"""
import os
import struct
import sys

SECTION_AT, SECTION_RVA, SECTION_SIZE = 0x200, 0x1000, 0x200


def program(major, minor, build, revision):
    """A PE32 file with one resource section holding a VS_VERSIONINFO."""
    f = bytearray(SECTION_AT + SECTION_SIZE)
    f[0:2] = b"MZ"
    struct.pack_into("<I", f, 0x3C, 0x40)
    # PE header: i386, one section, a 224-byte optional header.
    struct.pack_into("<4sHHIIIHH", f, 0x40, b"PE\0\0", 0x14C, 1, 0, 0, 0, 224, 0x102)
    optional = 0x58
    struct.pack_into("<H", f, optional, 0x10B)
    struct.pack_into("<I", f, optional + 92, 16)
    info_at, info_size = 0x58, 92
    struct.pack_into("<II", f, optional + 96 + 16, SECTION_RVA, info_at + info_size)
    struct.pack_into("<8sIIII", f, optional + 224, b".rsrc", info_at + info_size, SECTION_RVA,
                     SECTION_SIZE, SECTION_AT)
    tree = SECTION_AT
    # Type 16 (version) -> name 1 -> language 0x409 -> data entry.
    for at, ident, target in ((0x00, 16, 0x80000018), (0x18, 1, 0x80000030), (0x30, 0x409, 0x48)):
        struct.pack_into("<IIHHHHII", f, tree + at, 0, 0, 0, 0, 0, 1, ident, target)
    struct.pack_into("<IIII", f, tree + 0x48, SECTION_RVA + info_at, info_size, 0, 0)
    info = tree + info_at
    struct.pack_into("<HHH", f, info, info_size, 52, 0)
    f[info + 6:info + 38] = "VS_VERSION_INFO\0".encode("utf-16-le")
    struct.pack_into("<IIII", f, info + 40, 0xFEEF04BD, 0x00010000, (major << 16) | minor,
                     (build << 16) | revision)
    return bytes(f)


SERVERS = [
    ("192.0.2.10", "Today's Arena", "1.499", "WNM_3WAY_L1", ["Ann", "Bo", "Cid"]),
    ("192.0.2.11", "Kabuto Klub", "1.499", "WNM_Mecc_L2", ["Dee", "Eve"]),
    ("192.0.2.20", "Old Faithful", "1.400", "WNM_Reaper_L1", ["Fay", "Gus", "Hal", "Ivy"]),
    ("192.0.2.30", "Last Year's Patch", "1.498", "WNM_Mecc_L3", ["Jo"]),
    ("192.0.2.40", "Tomorrow's Build", "1.500", "WNM_3WAY_L2", ["Kim", "Lou"]),
]


def reply(name, version, map_name, players):
    text = ("\\gamename\\giants\\gamever\\%s\\hostname\\%s\\hostport\\19711\\mapname\\%s"
            "\\gametype\\GTypeDM\\numplayers\\%d\\maxplayers\\8\\gamemode\\openplaying"
            % (version, name, map_name, len(players)))
    for i, player in enumerate(players):
        text += "\\player_%d\\%s\\team_%d\\%s\\frags_%d\\%d\\deaths_%d\\%d\\ping_%d\\%d" % (
            i, player, i, "Mecc", i, 5 + 3 * i, i, 2 * i, i, 60 + 10 * i)
    return (text + "\\final\\\\queryid\\1.1").encode("cp1252")


def frame(source, payload):
    udp = struct.pack("!HHHH", 8911, 50210, 8 + len(payload), 0) + payload
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 1, 0, 64, 17, 0,
                     bytes(int(x) for x in source.split(".")), bytes([10, 0, 0, 2]))
    return bytes.fromhex("02000000000202000000000a") + b"\x08\x00" + ip + udp


def main():
    game, capture = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.join(game, "bin"), exist_ok=True)
    with open(os.path.join(game, "Giants.exe"), "wb") as f:
        f.write(program(1, 4, 9, 9))
    with open(os.path.join(game, "bin", "worldlist.bin"), "wb") as f:
        f.write(b"x")
    out = [struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1)]
    start = 1766430000
    for i, (address, name, version, map_name, players) in enumerate(SERVERS):
        data = frame(address, reply(name, version, map_name, players))
        out.append(struct.pack("<IIII", start, 200000 * i, len(data), len(data)) + data)
    with open(capture, "wb") as f:
        f.write(b"".join(out))


if __name__ == "__main__":
    main()
