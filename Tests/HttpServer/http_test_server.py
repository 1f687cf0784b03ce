#!/usr/bin/env python3
"""A web server on 127.0.0.1 for download tests: files of a folder, fault
cases, an echo of requests and a forward-proxy stub. Prints "PORT <n>" once
it listens and ends by itself after --lifetime seconds.

  /files/<name>            the file, with Content-Length
  /status/<code>           that status with the body "status <code> body"
  /redirect/<n>            302 to /redirect/<n-1>; /redirect/0 is a 200
  /redirect-self           302 to itself, for ever
  /redirect-missing        302 to /status/404
  /cutfile/<name>          announces the file's size, sends half of it and closes
  /held/<n>/<name>         announces the file's size, sends its first n bytes,
                           then the rest once <name>.go exists in the folder
                           (gives up and closes after 60 seconds)
  /slow                    answers after 3 seconds
  /cut                     announces 1000 bytes, sends 10 and closes
  /lying                   announces 10^15 bytes, sends 100 and closes
  /echo                    the request's header lines, an empty line, its body
  /two-headers             answers with the headers X-One and X-Two
  absolute URIs (proxy)    "proxied <uri>", so a test sees the proxy was used
Every request appends "<method> <path>" to --log.
"""
import argparse
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        if self.server.access_log:
            with self.server.log_lock, open(self.server.access_log, "a") as log:
                log.write("%s %s\n" % (self.command, self.path))

    def answer(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_POST(self):
        self.do_GET()

    def do_GET(self):
        self.record()
        path = self.path
        if path.startswith("http://") or path.startswith("https://"):
            return self.answer(200, ("proxied " + path).encode())
        if path.startswith("/files/"):
            return self.send_file(path[len("/files/"):])
        if path.startswith("/status/"):
            code = int(path[len("/status/"):])
            return self.answer(code, ("status %d body" % code).encode())
        if path.startswith("/redirect/"):
            left = int(path[len("/redirect/"):])
            if left <= 0:
                return self.answer(200, b"arrived")
            return self.answer(302, b"", [("Location", "/redirect/%d" % (left - 1))])
        if path == "/redirect-self":
            return self.answer(302, b"", [("Location", "/redirect-self")])
        if path == "/redirect-missing":
            return self.answer(302, b"", [("Location", "/status/404")])
        if path.startswith("/cutfile/"):
            with open(os.path.join(self.server.root, os.path.basename(path)), "rb") as source:
                data = source.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if path.startswith("/held/"):
            return self.send_held(*path[len("/held/"):].split("/", 1))
        if path == "/slow":
            time.sleep(3)
            return self.answer(200, b"slow")
        if path == "/cut":
            return self.cut_short(1000, 10)
        if path == "/lying":
            return self.cut_short(10 ** 15, 100)
        if path == "/echo":
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length) if length > 0 else b""
            text = "".join("%s: %s\r\n" % item for item in self.headers.items())
            return self.answer(200, text.encode() + b"\r\n" + body)
        if path == "/two-headers":
            return self.answer(200, b"two", [("X-One", "1"), ("X-Two", "2")])
        return self.answer(404, b"not found")

    def send_file(self, name):
        full = os.path.realpath(os.path.join(self.server.root, name))
        if not full.startswith(os.path.realpath(self.server.root) + os.sep) or not os.path.isfile(full):
            return self.answer(404, b"not found")
        size = os.path.getsize(full)
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        with open(full, "rb") as source:
            while True:
                chunk = source.read(1 << 20)
                if not chunk:
                    break
                try:
                    self.wfile.write(chunk)
                except (BrokenPipeError, ConnectionResetError):
                    return

    def send_held(self, first, name):
        full = os.path.join(self.server.root, os.path.basename(name))
        with open(full, "rb") as source:
            data = source.read()
        first = min(int(first), len(data))
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            self.wfile.write(data[:first])
            self.wfile.flush()
            deadline = time.time() + 60
            while not os.path.exists(full + ".go"):
                if time.time() > deadline:
                    self.close_connection = True
                    return
                time.sleep(0.01)
            self.wfile.write(data[first:])
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def cut_short(self, announced, sent):
        self.send_response(200)
        self.send_header("Content-Length", str(announced))
        self.end_headers()
        self.wfile.write(b"x" * sent)
        self.wfile.flush()
        self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--log", default="")
    parser.add_argument("--cert", default="")
    parser.add_argument("--key", default="")
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.root = args.root
    server.access_log = args.log
    server.log_lock = threading.Lock()
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    time.sleep(args.lifetime)


if __name__ == "__main__":
    main()
