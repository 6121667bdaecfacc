#!/usr/bin/env python3
"""A local push service for the library's tests: the cloud's "connect/push"
registration and the push server's long polls on one port of 127.0.0.1.

Replies are scripted per route, each route with its own list (the last reply
repeats), in the reply format of kwvc_cloud.py:

  {"routes": [{"prefix": "/connect/push", "replies": [...]},
              {"prefix": "/poll", "replies": [...]}]}

A request whose path matches no route gets a 404. Every request is recorded.

Options:
  --cert FILE --key FILE   speak TLS with this certificate chain and key
  --listen ADDRESS:PORT    where the service listens (default 127.0.0.1:0)

Control: a second port takes one command per line:
  SET <scenario JSON on one line>   -> OK
  RECORDED                          -> "<n>\\n" then n times "<length>\\n<bytes>"
  CONNECTIONS                       -> number of connections accepted
  EXCHANGES                         -> the requests as RECORDED does, each as
                                       "<connection> <arrived> <answered> <path>":
                                       the connection's number (from 1), and the
                                       monotonic clock's seconds when the request
                                       was read and just before its reply went
                                       out (-1 for none)
The first line on standard output is "PORTS <service port> <control port>".
"""
import argparse
import json
import os
import socketserver
import ssl
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kwvc_cloud import build_reply, read_request  # noqa: E402
from listener import listen, records_reply, serve_until_input_closes  # noqa: E402


class Routes:
    def __init__(self):
        self.lock = threading.Lock()
        self.routes = []
        self.used = []
        self.requests = []
        self.exchanges = []
        self.connections = 0

    def load(self, scenario):
        with self.lock:
            self.routes = scenario.get("routes", [])
            self.used = [0] * len(self.routes)
            self.requests = []
            self.exchanges = []
            self.connections = 0

    def reply_for(self, raw, connection):
        """The scripted reply to `raw` and its exchange, to be marked
        answered when the reply goes out."""
        path = raw.split(b" ", 2)[1].decode("latin-1") if raw.count(b" ") >= 2 else ""
        exchange = {"connection": connection, "arrived": time.monotonic(), "answered": -1.0, "path": path}
        with self.lock:
            self.requests.append(raw)
            self.exchanges.append(exchange)
            for index, route in enumerate(self.routes):
                if path.startswith(route["prefix"]):
                    replies = route.get("replies") or [{}]
                    reply = replies[min(self.used[index], len(replies) - 1)]
                    self.used[index] += 1
                    return reply, exchange
        return {"status_line": "HTTP/1.1 404 Not Found"}, exchange

    def answering(self, exchange):
        with self.lock:
            exchange["answered"] = time.monotonic()


ROUTES = Routes()


class PushHandler(socketserver.BaseRequestHandler):
    def handle(self):
        with ROUTES.lock:
            ROUTES.connections += 1
            connection = ROUTES.connections
        sock = self.request
        if self.server.context:
            try:
                sock = self.server.context.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError):
                return
        while True:
            try:
                raw, _ = read_request(sock)
            except (ssl.SSLError, OSError):
                return
            if raw is None:
                return
            reply, exchange = ROUTES.reply_for(raw, connection)
            if reply.get("delay_ms"):
                time.sleep(reply["delay_ms"] / 1000.0)
            if reply.get("drop"):
                return
            ROUTES.answering(exchange)
            try:
                sock.sendall(build_reply(reply))
            except (OSError, ssl.SSLError):
                return
            if reply.get("close"):
                return


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        for line in self.rfile:
            command, _, argument = line.decode("utf-8").strip().partition(" ")
            if command == "SET":
                ROUTES.load(json.loads(argument))
                self.wfile.write(b"OK\n")
            elif command == "RECORDED":
                with ROUTES.lock:
                    requests = list(ROUTES.requests)
                self.wfile.write(records_reply(requests))
            elif command == "EXCHANGES":
                with ROUTES.lock:
                    exchanges = [b"%d %.6f %.6f %s" % (e["connection"], e["arrived"], e["answered"],
                                                       e["path"].encode("latin-1"))
                                 for e in ROUTES.exchanges]
                self.wfile.write(records_reply(exchanges))
            elif command == "CONNECTIONS":
                with ROUTES.lock:
                    self.wfile.write(b"%d\n" % ROUTES.connections)
            else:
                self.wfile.write(b"ERR\n")
            self.wfile.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--listen", default="127.0.0.1:0")
    options = parser.parse_args()
    host, _, port = options.listen.rpartition(":")
    service = listen(PushHandler, (host, int(port)), backlog=512)
    service.context = None
    if options.cert:
        service.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        service.context.load_cert_chain(options.cert, options.key)
    control = listen(ControlHandler, backlog=512)
    serve_until_input_closes("PORTS %d %d" % (service.server_address[1], control.server_address[1]), service, control)


if __name__ == "__main__":
    main()
