#!/usr/bin/env python3
"""A stand-in Giants game server for the tests.

It answers the backslash queries \\status\\, \\basic\\, \\info\\, \\rules\\ and
\\players\\ (and any run of them, such as \\basic\\\\info\\) on every address
and port it is bound to, and splits a long reply over several datagrams the
way the game does: every datagram carries \\queryid\\N.M, the first one holds
the start of the reply (so \\gamename\\ of a \\status\\ reply), and only the
last one ends with \\final\\. A pair is never cut in two.

Each bound socket is one server: its host name names the address and port,
and its players are the configured set. Standard library only.

  fake_giants_server.py --bind 127.0.0.2:8911 --bind 127.0.0.3 --players 12 \\
      --packet-size 400 --ready-file /tmp/ready
"""

import argparse
import os
import resource
import selectors
import signal
import socket
import sys
import time

SECTIONS = ("basic", "info", "rules", "players")


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--bind", action="append", default=[], metavar="ADDR[:PORT]",
                   help="answer on this address (port 8911 unless given); repeatable")
    p.add_argument("--bind-file", metavar="FILE",
                   help="one ADDR[:PORT] a line, like --bind")
    p.add_argument("--packet-size", type=int, default=1400,
                   help="largest datagram payload in bytes (default 1400)")
    p.add_argument("--packet-per-section", action="store_true",
                   help="start a new datagram with each section, as some servers do")
    p.add_argument("--players", type=int, default=8, help="number of players (default 8)")
    p.add_argument("--player", action="append", default=[], metavar="NAME:TEAM:FRAGS:DEATHS:PING",
                   help="one player, in place of the generated ones; repeatable")
    p.add_argument("--dedicated", action="store_true",
                   help="slot 0 is the host itself, [Server], not counted")
    p.add_argument("--max-players", type=int, default=16)
    p.add_argument("--hostname", default="Fake {addr}:{port}",
                   help="host name; {addr} and {port} are replaced")
    p.add_argument("--mapname", default="Mecc v. Mecc II (Small)")
    p.add_argument("--gametype", default="Team Deathmatch")
    p.add_argument("--gamever", default="1.400")
    p.add_argument("--closed", action="store_true", help="gamemode is not openplaying")
    p.add_argument("--delay-ms", type=int, default=0,
                   help="answer each query this long after it came")
    p.add_argument("--silent", action="append", default=[], metavar="ADDR[:PORT]",
                   help="bind this one too but never answer; repeatable")
    p.add_argument("--game-port-offset", type=int, default=1,
                   help="hostport is the query port plus this (default 1)")
    p.add_argument("--lose-part", type=int, default=0, metavar="M",
                   help="never send part M of a split reply")
    p.add_argument("--late-part", default="", metavar="M:MS",
                   help="send part M of a split reply MS milliseconds after the others")
    p.add_argument("--ready-file", help="written once every socket is bound")
    p.add_argument("--log", help="one line per query: time, server, outstanding queries")
    return p.parse_args(argv)


def split_endpoint(text, default_port=8911):
    host, _, port = text.strip().partition(":")
    return host, int(port) if port else default_port


def players_of(args):
    if args.player:
        result = []
        for player in args.player:
            name, team, frags, deaths, ping = player.split(":")
            result.append((name, team, frags, deaths, ping))
    else:
        teams = ("Blue", "Green", "Red", "White")
        # Long names, so that a handful of players already needs several datagrams.
        result = [("Player number %02d of the fake server" % i, teams[i % 4], str(i * 3),
                   str(i), str(40 + i)) for i in range(args.players)]
    if args.dedicated:
        result.insert(0, ("[Server]", "Blue", "0", "0", "0"))
    return result


def section_pairs(section, args, addr, port, players):
    if section == "basic":
        return [("gamename", "giants"), ("gamever", args.gamever), ("location", "0")]
    if section == "info":
        counted = len(players) - (1 if args.dedicated else 0)
        return [("hostname", args.hostname.format(addr=addr, port=port)),
                ("hostport", str(port + args.game_port_offset)), ("mapname", args.mapname),
                ("gametype", args.gametype), ("numplayers", str(counted)),
                ("maxplayers", str(args.max_players)),
                ("gamemode", "closedplaying" if args.closed else "openplaying")]
    if section == "rules":
        return [("timelimit", "30"), ("fraglimit", "0"), ("teamfraglimit", "50"),
                ("firstbasecomplete", "1"), ("teamplay", "1")]
    pairs = []
    for i, (name, team, frags, deaths, ping) in enumerate(players):
        pairs += [("player_%d" % i, name), ("frags_%d" % i, frags), ("deaths_%d" % i, deaths),
                  ("ping_%d" % i, ping), ("team_%d" % i, team)]
    return pairs


def requested_sections(query):
    """The sections a query text asks for, in reply order; None if it asks for nothing known."""
    keys = [k for k in query.split("\\") if k]
    wanted = set()
    for k in keys:
        if k == "status":
            wanted.update(SECTIONS)
        elif k in SECTIONS:
            wanted.add(k)
    return [s for s in SECTIONS if s in wanted] or None


def encode(pairs):
    return "".join("\\%s\\%s" % kv for kv in pairs)


def build_datagrams(groups, query_id, packet_size):
    """Splits groups of pairs into datagrams of at most packet_size bytes.

    Each group (a section, or the whole reply) starts a new datagram only when
    the caller asked for one datagram per section."""
    bodies = []
    for group in groups:
        current = ""
        for kv in group:
            piece = encode([kv])
            # Room for the part number suffix and, in the last one, \final\.
            reserve = len("\\queryid\\%d.%d\\final\\" % (query_id, 99))
            if current and len(current) + len(piece) + reserve > packet_size:
                bodies.append(current)
                current = ""
            current += piece
        if current or not bodies:
            bodies.append(current)
    out = []
    for m, body in enumerate(bodies, start=1):
        text = body + "\\queryid\\%d.%d" % (query_id, m)
        if m == len(bodies):
            text += "\\final\\"
        out.append(text.encode("cp1252"))
    return out


class Server:
    def __init__(self, sock, addr, port, silent):
        self.sock, self.addr, self.port, self.silent = sock, addr, port, silent
        self.query_id = 0


def main(argv):
    args = parse_args(argv)
    endpoints = [(e, False) for e in args.bind] + [(e, True) for e in args.silent]
    if args.bind_file:
        with open(args.bind_file, encoding="ascii") as f:
            endpoints += [(line, False) for line in f if line.strip() and not line.startswith("#")]
    if not endpoints:
        sys.exit("fake_giants_server: nothing to bind (--bind)")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = len(endpoints) + 64
    if soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(want, hard), hard))

    players = players_of(args)
    selector = selectors.DefaultSelector()
    for text, silent in endpoints:
        addr, port = split_endpoint(text)
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind((addr, port))
        sock.setblocking(False)
        selector.register(sock, selectors.EVENT_READ, Server(sock, addr, port, silent))

    log = open(args.log, "a", buffering=1, encoding="ascii") if args.log else None
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))
    if args.ready_file:
        with open(args.ready_file + ".tmp", "w", encoding="ascii") as f:
            f.write("%d\n" % os.getpid())
        os.replace(args.ready_file + ".tmp", args.ready_file)

    due = []  # (time, server, peer, datagrams) waiting for --delay-ms
    while not stop:
        timeout = None
        if due:
            timeout = max(0.0, min(d[0] for d in due) - time.monotonic())
        for key, _ in selector.select(timeout if timeout is not None else 0.5):
            server = key.data
            while True:
                try:
                    data, peer = server.sock.recvfrom(2048)
                except BlockingIOError:
                    break
                sections = requested_sections(data.decode("latin-1"))
                if server.silent or sections is None:
                    continue
                server.query_id += 1
                groups = [section_pairs(s, args, server.addr, server.port, players)
                          for s in sections]
                if not args.packet_per_section:
                    groups = [[kv for g in groups for kv in g]]
                datagrams = build_datagrams(groups, server.query_id, args.packet_size)
                at = time.monotonic() + args.delay_ms / 1000.0
                late_part, late_ms = (int(x) for x in (args.late_part or "0:0").split(":"))
                if len(datagrams) > 1:
                    # Parts are numbered from 1, as in their \queryid\N.M.
                    if late_part and late_part <= len(datagrams):
                        due.append((at + late_ms / 1000.0, server, peer, [datagrams[late_part - 1]]))
                    datagrams = [d for m, d in enumerate(datagrams, start=1)
                                 if m != args.lose_part and m != late_part]
                due.append((at, server, peer, datagrams))
                if log:
                    log.write("%.6f %s:%d %d\n" % (time.monotonic(), server.addr, server.port,
                                                 len(due)))
        now = time.monotonic()
        for entry in [d for d in due if d[0] <= now]:
            due.remove(entry)
            _, server, peer, datagrams = entry
            for d in datagrams:
                try:
                    server.sock.sendto(d, peer)
                except OSError:
                    pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
