#!/usr/bin/env python3
"""Prints, as one JSON object, what the accessibility tree (AT-SPI) shows of
the server list of the program with the given process id: the list's role,
its items' names and each item's children's names."""
import json
import sys
import time

import pyatspi


def find_app(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_list(node, depth=0):
    if node.getRole() == pyatspi.ROLE_LIST and node.name == "Server list":
        return node
    if depth > 16:
        return None
    for child in node:
        if child is not None:
            found = find_list(child, depth + 1)
            if found is not None:
                return found
    return None


def main():
    pid = int(sys.argv[1])
    # The program registers with the accessibility bus a moment after it
    # starts; this only bounds the wait for that.
    deadline = time.monotonic() + 30
    found = None
    while time.monotonic() < deadline:
        app = find_app(pid)
        found = find_list(app) if app is not None else None
        if found is not None and found.childCount > 0:
            break
        time.sleep(0.2)
    if found is None:
        print(json.dumps({"error": "no server list in the accessibility tree"}))
        return 1
    bands = [found.getChildAtIndex(i) for i in range(found.childCount)]
    print(json.dumps({
        "role": found.getRoleName(),
        "bands": [band.name for band in bands],
        "bandRole": bands[0].getRoleName() if bands else "",
        "players": [[player.name for player in band] for band in bands],
    }))
    return 0


if __name__ == "__main__":
    sys.exit(main())
