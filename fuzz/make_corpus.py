#!/usr/bin/env python3
"""Writes the seeds of the fuzz corpora into tests/data/fuzz-corpus/TARGET/.
A name says what its reader does with the seed, and the replay tests check
that: frames are "published-" (they reach the table) or "dropped-";
community lists "read-" or "refused-"; server lists "clean-" or "errors-";
capture files "ends-" (read to their end), "fails-" (an error ends them)
or "refused-" (they do not open)."""
import json
import pathlib
import struct

CORPORA = pathlib.Path(__file__).resolve().parent.parent / "tests/data/fuzz-corpus"
OUT = CORPORA / "frames"


def frame(payload, source=(192, 168, 1, 20), port=8911, protocol=17, udp_length=None, pad=0):
    if isinstance(payload, str):
        payload = payload.encode("cp1252")
    f = bytearray(42)
    f[12:14] = b"\x08\x00"
    f[14] = 0x45
    f[23] = protocol
    f[26:30] = bytes(source)
    f[34:36] = port.to_bytes(2, "big")
    f[36:38] = (6500).to_bytes(2, "big")
    f[38:40] = (8 + len(payload) if udp_length is None else udp_length).to_bytes(2, "big")
    return bytes(f) + payload + b"\0" * pad


def players(entries):
    text = ""
    for i, (name, team, frags, deaths, ping) in enumerate(entries):
        text += f"\\player_{i}\\{name}\\team_{i}\\{team}\\frags_{i}\\{frags}"
        text += f"\\deaths_{i}\\{deaths}\\ping_{i}\\{ping}"
    return text


TYPICAL = ("\\gamename\\giants\\gamever\\1.400\\hostname\\Kabuto's Island Arena"
           "\\hostport\\19711\\mapname\\WNM_Mecc_L2\\gametype\\Team Deathmatch"
           "\\numplayers\\8\\maxplayers\\12\\gamemode\\openplaying\\timelimit\\30"
           "\\fraglimit\\50\\teamfraglimit\\0\\firstbasecomplete\\1"
           + players([("Ann", "Blue", 12, 3, 48), ("Bob", "Green", 9, 7, 61),
                      ("Cid", "Blue", 4, 9, 120), ("Dee", "Green", 15, 2, 35),
                      ("Eve", "Blue", 0, 0, 999), ("Fay", "Green", 7, 7, 80),
                      ("Gus", "Blue", 3, 11, 210), ("Hal", "Green", 21, 1, 27)])
           + "\\final\\\\queryid\\42.1")

SEEDS = {
    "published-typical-8-players": frame(TYPICAL),
    "published-dedicated-host": frame(
        "\\gamename\\giants\\gamever\\1.400\\hostname\\Dedicated\\mapname\\WN_None"
        "\\numplayers\\2\\maxplayers\\8"
        + players([("[Server]", "???", 0, 0, 0), ("Ann", "Red", 1, 2, 30),
                   ("Bob", "White", 3, 4, 40)]), source=(10, 0, 0, 1)),
    "published-race-teams-user-map": frame(
        "\\gamename\\giants\\mapname\\WN_Cliffs\\gametype\\GTypeDMCap\\numplayers\\3"
        + players([("Ann", "Mecc", 1, 1, 50), ("Bob", "Reaper", 2, 2, 60),
                   ("Cid", "Kabuto", 3, 3, 70)])),
    "published-french-texts": frame(
        "\\gamename\\giants\\mapname\\M\xe9nage \xe0 trois II"
        "\\gametype\\Deathmatch en \xe9quipe\\hostname\\Ch\xe2teau"
        + players([("J\xe9r\xf4me", "Bleue", 5, 1, 44), ("Lo\xefc", "Gr\xfcn", 2, 6, 90)])),
    "published-odd-numbers": frame(
        "\\gamename\\giants\\hostport\\$1F\\numplayers\\ 12\\maxplayers\\0x10"
        "\\timelimit\\12abc\\fraglimit\\-2147483648\\teamfraglimit\\2147483648"
        "\\firstbasecomplete\\$FFFFFFFF\\frags_0\\abc\\deaths_0\\X7f\\ping_0\\"),
    "published-length-beyond-frame": frame(
        "\\gamename\\giants\\hostname\\Truncated\\player_0\\Cut", udp_length=0xFFFF),
    "published-player-index-bounds": frame(
        "\\gamename\\giants\\player_1023\\Last\\player_1024\\Over"
        "\\player_2147483647\\Huge\\player_-1\\Neg\\player_x\\X\\player_1_2\\Two"
        "\\score_2\\9\\_5\\x\\team_$10\\Red"),
    "published-zero-bytes-and-padding": frame(
        b"\\gamename\\giants\\hostname\\a\0b\\numplayers\\3\0junk", pad=18),
    "published-stops-at-double-backslash": frame(
        "\\gamename\\giants\\hostname\\A\\\\numplayers\\3\\maxplayers\\8"),
    "published-key-without-value": frame("\\gamename\\giants\\hostname\\X\\hostname"),
    "dropped-tcp": frame("\\gamename\\giants", protocol=6),
    "dropped-other-port": frame("\\gamename\\giants", port=27900),
    "dropped-other-game": frame("\\gamename\\Giants\\hostname\\Capital G"),
    "dropped-udp-length-8": frame("\\gamename\\giants", udp_length=8),
    "dropped-short-header": frame("")[:41],
    "dropped-no-leading-backslash": frame("gamename\\giants\\hostname\\A"),
    "published-split-reply-first-part-on-its-own": frame(
        "\\gamename\\giants\\hostname\\Half\\numplayers\\2\\queryid\\7.1"),
    "dropped-split-reply-second-part": frame(
        players([("Ann", "Blue", 1, 2, 3), ("Bob", "Red", 4, 5, 6)]) + "\\final\\"),
}


def listed(address="192.0.2.10", port=19711, **fields):
    entry = {"hostIpAddress": address, "port": port, "gameName": "giants"}
    entry.update(fields)
    return entry


def js(value):
    return json.dumps(value).encode()


MASTER_LISTS = {
    "read-three-servers": js([
        listed(sessionName="Kabuto's Island", mapName="WNM_Mecc_L2", gameType="Team Deathmatch",
               gameState="openplaying", numPlayers=2, maxPlayers=12, timeLimit=30, fragLimit=50,
               version={"major": 1, "minor": 4, "build": 9, "revision": 8},
               playerInfo=[{"index": 0, "name": "Ann", "frags": 3, "deaths": 1, "teamName": "Blue"},
                           {"index": 1, "name": "Bob", "frags": 0, "deaths": 4}]),
        listed("198.51.100.7", 19712, sessionName="M\u00e9nage", gameState="closedplaying"),
        listed("10.0.0.5", 19711, firstBaseComplete=True)]),
    "read-empty": b"[]",
    "read-unaskable-and-wrong-shapes": js([
        listed("224.0.0.1"), listed("127.0.0.1"), listed("10.0.2.255"), listed("0.0.0.0"),
        listed("169.254.1.1"), listed("255.255.255.255"), listed("192.0.2.11", "19711"),
        listed("192.0.2.12", numPlayers="3"), listed("::1"), {"port": 1}, 7, None,
        listed("192.0.2.13", gameName="other"), listed("192.0.2.14", port=70000)]),
    "read-player-slots": js([listed(playerInfo=[
        {"index": i % 70 - 3, "name": "P" * (i % 9)} for i in range(80)])]),
    "read-numbers-at-their-limits": js([listed(
        numPlayers=2147483648, maxPlayers=-1, timeLimit=1e308, fragLimit=-2147483649,
        version={"major": -1, "minor": 4294967296, "build": 1.5, "revision": "x"}),
        listed("192.0.2.20", numPlayers=0, maxPlayers=2147483647)]),
    "refused-object": b'{"servers": []}',
    "refused-not-json": b"<html>502 Bad Gateway</html>",
    "refused-cut": js([listed()])[:-9],
    "refused-deep": b"[" * 2000,
}

SERVER_LISTS = {
    "clean-hosts-ports-comments": b"# mine\n192.0.2.10\n198.51.100.7:19711  # a comment\n"
                                  b"\n   \tgiants.example.net:8911\r\nlocalhost:1\n",
    "clean-byte-order-mark": b"\xef\xbb\xbf203.0.113.9:65535\n",
    "errors-bad-ports-and-hosts": b"host:0\nhost:65536\nhost:\n:8911\nhost:port\n"
                                  b"a b\n[::1]:8911\nhost:-1\nhost:8911:1\n",
    "errors-control-bytes": b"ho\x00st\nh\x1bst:8911\n\xff\xfe\n",
}


def pcap_file(records, snap=65535, link=1, magic=0xA1B2C3D4, order="<", minor=4):
    out = struct.pack(order + "IHHiIII", magic, 2, minor, 0, 0, snap, link)
    for seconds, fraction, data, *wire in records:
        out += struct.pack(order + "IIII", seconds, fraction, len(data),
                           wire[0] if wire else len(data)) + data
    return out


def pcapng_block(kind, body, order="<"):
    body += b"\0" * (-len(body) % 4)
    length = 12 + len(body)
    return struct.pack(order + "II", kind, length) + body + struct.pack(order + "I", length)


def pcapng_option(code, value, order="<"):
    return struct.pack(order + "HH", code, len(value)) + value + b"\0" * (-len(value) % 4)


def pcapng_file(interfaces, packets, order="<", cut=0, extra=b""):
    """interfaces: (link, snap, tsresol or None); packets: (interface, stamp, data)."""
    out = pcapng_block(0x0A0D0D0A, struct.pack(order + "IHHq", 0x1A2B3C4D, 1, 0, -1)
                       + pcapng_option(1, b"a section comment", order) + b"\0" * 4, order)
    for link, snap, resol in interfaces:
        options = pcapng_option(2, b"eth0", order)
        if resol is not None:
            options += pcapng_option(9, bytes([resol]), order)
        out += pcapng_block(1, struct.pack(order + "HHI", link, 0, snap) + options + b"\0" * 4,
                            order)
    out += extra
    for interface, stamp, data in packets:
        body = struct.pack(order + "IIIII", interface, stamp >> 32, stamp & 0xFFFFFFFF,
                           len(data), len(data)) + data + b"\0" * (-len(data) % 4)
        body += pcapng_option(1, b"a packet comment", order) + b"\0" * 4
        out += pcapng_block(6, body, order)
    return out[:len(out) - cut]


REPLY = SEEDS["published-typical-8-players"]
SMALL = SEEDS["published-key-without-value"]
COOKED = b"\0\0\0\1\0\6" + bytes(range(2, 8)) + b"\0\0\x08\x00" + REPLY[14:]
CAPTURE_FILES = {
    "ends-pcap": pcap_file([(1700000000, 5, REPLY), (1700000001, 999999, SMALL)]),
    "ends-pcap-other-byte-order": pcap_file([(1700000000, 5, REPLY), (8, 9, SMALL)], order=">"),
    "ends-pcap-nanoseconds": pcap_file([(1700000000, 123456789, REPLY)], magic=0xA1B23C4D),
    "ends-pcap-cooked": pcap_file([(1, 2, COOKED), (3, 4, COOKED[:10])], link=113),
    "ends-pcap-raw-ip": pcap_file([(1, 2, REPLY[14:]), (3, 4, b"\x60" + REPLY[15:])], link=101),
    "ends-pcap-snapshot-length-past-the-largest": pcap_file([(1, 2, SMALL)], snap=0x7FFFFFFF),
    "ends-pcap-snapshot-length-0": pcap_file([(1, 2, SMALL)], snap=0),
    "ends-pcap-cut-by-snapshot-length": pcap_file([(1, 2, REPLY[:60], len(REPLY)), (3, 4, SMALL)]),
    "fails-pcap-frame-cut": pcap_file([(1, 2, REPLY), (3, 4, SMALL)])[:-5],
    "fails-pcap-record-past-the-largest": pcap_file([(1, 2, SMALL)])
    + struct.pack("<IIII", 3, 4, 300000, 300000) + b"\0" * 10,
    "ends-pcapng": pcapng_file([(1, 0, None)], [(0, 1700000000000005, REPLY),
                                                (0, 1700000001000007, SMALL)]),
    "ends-pcapng-other-byte-order": pcapng_file([(1, 0, None)], [(0, 1700000000000005, REPLY)],
                                                order=">"),
    "ends-pcapng-interfaces-nanoseconds": pcapng_file(
        [(1, 0, 9), (1, 0, None), (1, 0, 0x80 | 20)],
        [(0, 1700000000123456789, REPLY), (1, 1700000001000002, SMALL),
         (2, 1700000002 << 20 | 12345, SMALL), (0, 1700000003999999999, REPLY)]),
    "ends-pcapng-other-blocks": pcapng_file(
        [(1, 0, None)], [(0, 1700000000000005, SMALL)],
        extra=pcapng_block(5, struct.pack("<III", 0, 0, 0) + b"\0" * 4)
        + pcapng_block(3, struct.pack("<I", len(SMALL)) + SMALL)
        + pcapng_block(0x0BADBEEF, b"unknown")),
    "fails-pcapng-interfaces-of-other-snapshot-lengths": pcapng_file(
        [(1, 0, None), (1, 65535, None)], [(0, 1, SMALL), (1, 2, SMALL)]),
    "fails-pcapng-last-block-cut": pcapng_file([(1, 0, None)],
                                               [(0, 1, REPLY), (0, 2, SMALL)], cut=7),
    "refused-pcap-header-cut": pcap_file([])[:20],
    "refused-not-a-capture": b"not a capture file\n",
    "refused-pcap-wifi": pcap_file([(1, 2, SMALL)], link=105),
}

if __name__ == "__main__":
    for folder, seeds, suffix in (("frames", SEEDS, ".frame"), ("master_list", MASTER_LISTS, ".json"),
                                  ("server_list", SERVER_LISTS, ".txt"),
                                  ("capture_file", CAPTURE_FILES, ".pcap")):
        out = CORPORA / folder
        out.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (out / f"{name}{suffix}").write_bytes(data)
