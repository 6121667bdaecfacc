#!/usr/bin/env python3
"""A local stand-in for the lookup cloud, for the library's tests.

It listens on 127.0.0.1 only, records the raw bytes of every request and
answers from a scenario: a list of replies, one per request in arrival order
(the last one repeats). A reply is a JSON object:

  status_line  "HTTP/1.1 200 OK" (default)
  headers      list of header lines, sent as given
  body         text (code points 0-255 are bytes) or {"hex": "..."}
  encode       "gzip", "deflate" (zlib header) or "raw-deflate": the body is compressed
  length       true (default: Content-Length added), false (none), or a number to send instead
  trailing     bytes sent after the body
  raw          the whole reply as bytes, instead of the fields above
  delay_ms     wait before answering
  interim      {"count": n, "every_ms": m, "line": status line}: n interim
               replies (default "HTTP/1.1 102 Processing") before the reply,
               m ms apart, the first one at once
  dribble_ms   send the reply one byte at a time, this long apart
  after        bytes sent after the reply, once after_ms have passed (the
               rest of a reply that comes late, or a stray one)
  close        close the connection after the reply
  drop         close the connection instead of answering

A scenario may also hold "routes": an object from request path ("/kwvc/config")
to a reply; a request whose path is routed gets that reply, every time, and
the ordered replies serve the rest.

Options:
  --cert FILE --key FILE   speak TLS with this certificate chain and key
  --listen ADDRESS:PORT    where the cloud listens (default 127.0.0.1:0); the
                           control port is always on 127.0.0.1

Control: a second port takes one command per line:
  SET <scenario JSON on one line>   -> OK
  LOAD <path of a scenario file>    -> OK
  RECORDED                          -> "<n>\n" then n times "<length>\n<bytes>"
  CONNECTIONS                       -> number of connections accepted
The first line on standard output is "PORTS <cloud port> <control port>".
"""
import argparse
import gzip
import json
import socket
import socketserver
import ssl
import threading
import time
import zlib

from listener import listen, records_reply, serve_until_input_closes


class Cloud:
    def __init__(self):
        self.lock = threading.Lock()
        self.replies = [{}]
        self.routes = {}
        self.requests = []
        self.connections = 0
        self.answered = 0

    def load(self, scenario):
        with self.lock:
            self.replies = scenario.get("replies") or [{}]
            self.routes = scenario.get("routes") or {}
            self.requests = []
            self.connections = 0
            self.answered = 0

    def record(self, raw):
        with self.lock:
            self.requests.append(raw)
            target = raw.split(b" ", 2)[1].decode("latin-1") if raw.count(b" ") >= 2 else ""
            path = "/" + target.split("://", 1)[1].split("/", 1)[1] if "://" in target else target
            if path in self.routes:
                return self.routes[path]
            index = self.answered
            self.answered += 1
            return self.replies[min(index, len(self.replies) - 1)]


CLOUD = Cloud()


def as_bytes(value):
    if value is None:
        return b""
    if isinstance(value, dict) and "hex" in value:
        return bytes.fromhex(value["hex"])
    return value.encode("latin-1")


def encode_body(body, how):
    if how == "gzip":
        return gzip.compress(body)
    if how == "deflate":
        return zlib.compress(body)
    if how == "raw-deflate":
        compressor = zlib.compressobj(wbits=-15)
        return compressor.compress(body) + compressor.flush()
    return body


def build_reply(reply):
    if "raw" in reply:
        return as_bytes(reply["raw"])
    body = encode_body(as_bytes(reply.get("body")), reply.get("encode"))
    lines = [reply.get("status_line", "HTTP/1.1 200 OK")]
    lines += reply.get("headers", [])
    if reply.get("encode"):
        lines.append("Content-Encoding: " + ("deflate" if reply["encode"] == "raw-deflate" else reply["encode"]))
    length = reply.get("length", True)
    if length is True:
        lines.append("Content-Length: %d" % len(body))
    elif length is not False:
        lines.append("Content-Length: %s" % length)
    head = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
    return head + body + as_bytes(reply.get("trailing"))


def send_reply(sock, reply):
    data = build_reply(reply)
    interim = reply.get("interim")
    if interim:
        line = interim.get("line", "HTTP/1.1 102 Processing")
        for index in range(interim["count"]):
            if index:
                time.sleep(interim.get("every_ms", 0) / 1000.0)
            sock.sendall((line + "\r\n\r\n").encode("latin-1"))
    pause = reply.get("dribble_ms")
    if pause:
        for index in range(len(data)):
            sock.sendall(data[index:index + 1])
            time.sleep(pause / 1000.0)
    else:
        sock.sendall(data)
    if "after" in reply:
        time.sleep(reply.get("after_ms", 0) / 1000.0)
        sock.sendall(as_bytes(reply["after"]))


def read_request(stream):
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = stream.recv(65536)
        if not chunk:
            return None, head
        head += chunk
    end = head.index(b"\r\n\r\n") + 4
    raw, rest = head[:end], head[end:]
    length = 0
    for line in raw.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        chunk = stream.recv(65536)
        if not chunk:
            break
        rest += chunk
    return raw + rest[:length], rest[length:]


class CloudHandler(socketserver.BaseRequestHandler):
    def handle(self):
        with CLOUD.lock:
            CLOUD.connections += 1
        pending = b""
        sock = self.request
        if self.server.context:
            try:
                sock = self.server.context.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError):
                return  # the client refused our certificate
        while True:
            if pending:
                # Pipelined bytes are not expected from the library; keep them with the next request.
                class Prefixed:
                    def __init__(self, data):
                        self.data = data

                    def recv(self, size):
                        if self.data:
                            data, self.data = self.data, b""
                            return data
                        return sock.recv(size)

                raw, pending = read_request(Prefixed(pending))
            else:
                raw, pending = read_request(sock)
            if raw is None:
                return
            reply = CLOUD.record(raw)
            if reply.get("delay_ms"):
                time.sleep(reply["delay_ms"] / 1000.0)
            if reply.get("drop"):
                return
            try:
                send_reply(sock, reply)
            except (OSError, ssl.SSLError):
                return
            if reply.get("close"):
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        for line in self.rfile:
            command, _, argument = line.decode("utf-8").strip().partition(" ")
            if command == "SET":
                CLOUD.load(json.loads(argument))
                self.wfile.write(b"OK\n")
            elif command == "LOAD":
                with open(argument, encoding="utf-8") as scenario:
                    CLOUD.load(json.load(scenario))
                self.wfile.write(b"OK\n")
            elif command == "RECORDED":
                with CLOUD.lock:
                    requests = list(CLOUD.requests)
                self.wfile.write(records_reply(requests))
            elif command == "CONNECTIONS":
                with CLOUD.lock:
                    self.wfile.write(b"%d\n" % CLOUD.connections)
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
    # The library opens one connection per concurrent request.
    cloud = listen(CloudHandler, (host, int(port)), backlog=512)
    cloud.context = None
    if options.cert:
        cloud.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        cloud.context.load_cert_chain(options.cert, options.key)
    control = listen(ControlHandler, backlog=512)
    serve_until_input_closes("PORTS %d %d" % (cloud.server_address[1], control.server_address[1]), cloud, control)


if __name__ == "__main__":
    main()
