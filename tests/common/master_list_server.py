#!/usr/bin/env python3
"""A stand-in for the community's server list, for the tests.

Serves the JSON files of a folder and a few misbehaving answers on
127.0.0.1, on a free port that it prints on its first line:

  /api/servers        the folder's servers.json
  /NAME.json          the folder's NAME.json
  /status/CODE        that HTTP status with a short text body
  /redirect/PATH      302 to /PATH
  /huge               20 MB with a Content-Length
  /huge-unsized       20 MB without one, ended by closing the connection
  /silent             accepts and never answers
  /sequence/A,B,...   the folder's A on the first request, B on the second,
                      and so on; the last one from then on
  /hostile-reason     500 with control sequences in its reason phrase
  /gzip-bomb          gzip that unpacks to 64 MB of zeros
  /gzip-broken        said to be gzip, and is not
  /to-http/PORT/PATH  302 to http://127.0.0.1:PORT/PATH

Usage: master_list_server.py FOLDER [PORT] [--tls CERT KEY]
"""
import http.server
import os
import ssl
import sys
import threading
import time
import zlib

ENTRY = b'{"sessionName":"filler","hostIpAddress":"192.0.2.1","port":19711},'
HUGE = b"[" + ENTRY * (20 * 1024 * 1024 // len(ENTRY)) + b"{}]"
HOSTILE_REASON = "Oops \x1b]0;PWNED\x07\x1b[2J\x9b31m\x1b[H"


BOMB = []
BOMB_MADE = threading.Event()


def make_gzip_bomb():
    """64 MB of zeros as gzip (about 64 kB); a third of a second, so made
    beside the start."""
    packer = zlib.compressobj(9, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
    zeros = bytes(1024 * 1024)
    BOMB.append(b"".join(packer.compress(zeros) for _ in range(64)) + packer.flush())
    BOMB_MADE.set()


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."
    requests = {}  # path -> how many times it was asked
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/json", reason=None,
                  encoding=None):
        self.send_response(status, reason)
        self.send_header("Content-Type", content_type)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def stream_huge(self):
        try:
            for start in range(0, len(HUGE), 65536):
                self.wfile.write(HUGE[start:start + 65536])
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/api/servers":
            path = "/servers.json"
        if path.startswith("/sequence/"):
            names = path[len("/sequence/"):].split(",")
            with Handler.lock:
                n = Handler.requests.get(path, 0)
                Handler.requests[path] = n + 1
            path = "/" + names[min(n, len(names) - 1)]
        if path.startswith("/status/"):
            self.send_body(int(path[len("/status/"):]), b"something went wrong\n", "text/plain")
        elif path == "/hostile-reason":
            self.send_body(500, b"nothing\n", "text/plain", reason=HOSTILE_REASON)
        elif path == "/gzip-bomb":
            BOMB_MADE.wait()
            try:
                self.send_body(200, BOMB[0], encoding="gzip")
            except (BrokenPipeError, ConnectionResetError):
                pass  # refused half-way, as it should be
        elif path == "/gzip-broken":
            self.send_body(200, b"[{\"this is\": \"no gzip\"}]", encoding="gzip")
        elif path.startswith("/to-http/"):
            port, _, rest = path[len("/to-http/"):].partition("/")
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%s/%s" % (port, rest))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path.startswith("/redirect/"):
            self.send_response(302)
            self.send_header("Location", "/" + path[len("/redirect/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/huge":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(HUGE)))
            self.end_headers()
            self.stream_huge()
        elif path == "/huge-unsized":
            self.protocol_version = "HTTP/1.0"
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            self.stream_huge()
        elif path == "/silent":
            time.sleep(3600)
        else:
            name = os.path.basename(path)
            file = os.path.join(self.folder, name)
            if name.endswith(".json") and os.path.isfile(file):
                with open(file, "rb") as f:
                    self.send_body(200, f.read())
            else:
                self.send_body(404, b"no such list\n", "text/plain")


def main():
    args = sys.argv[1:]
    tls = None
    if "--tls" in args:
        at = args.index("--tls")
        tls = args[at + 1:at + 3]
        del args[at:at + 3]
    Handler.folder = args[0]
    port = int(args[1]) if len(args) > 1 else 0
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    threading.Thread(target=make_gzip_bomb, daemon=True).start()
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
