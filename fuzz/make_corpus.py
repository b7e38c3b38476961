#!/usr/bin/env python3
"""Writes the seed frames of the frame handler's fuzz corpus into
tests/data/fuzz-corpus/. A name says what the frame handler does with the
frame: "published-" ones reach the table, "dropped-" ones do not; the
replay test checks that."""
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests/data/fuzz-corpus"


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

if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (OUT / f"{name}.frame").write_bytes(data)
