#!/usr/bin/env python3
"""A local HTTP proxy with Basic authentication, for the library's tests.

It listens on 127.0.0.1 only. A request in absolute form ("POST
http://127.0.0.1:<port>/path HTTP/1.1") is forwarded to that origin in origin
form without the proxy's own headers, and the origin's reply is relayed; a
CONNECT opens a tunnel. Either needs the right "Proxy-Authorization" first;
without it the proxy reads the whole request and answers 407 with one
"Proxy-Authenticate" header per offered scheme.

Arguments:
  --user NAME --password WORD   the one accepted credential (none: no check)
  --schemes Basic,Negotiate     schemes offered in 407 replies (default Basic);
                                without Basic nothing is ever accepted
  --reject-all                  answer every request with 407
  --close-on-407                close the connection after each 407
  --refuse-once PREFIX          the first request for a target starting with
                                PREFIX gets a 407 whatever its credentials

Control: a second port takes one command per line:
  RECORDED     -> "<n>\n" then n times "<length>\n<bytes>": every request head
                  the proxy received, in arrival order
  CONNECTIONS  -> number of client connections accepted
The first line on standard output is "PORTS <proxy port> <control port>".
"""
import argparse
import base64
import select
import socket
import socketserver
import threading
from urllib.parse import urlsplit

from listener import listen, records_reply, serve_until_input_closes


class State:
    def __init__(self, options):
        self.lock = threading.Lock()
        self.heads = []
        self.connections = 0
        self.options = options
        self.expected = None
        self.refused_once = False
        if options.user is not None:
            token = base64.b64encode(("%s:%s" % (options.user, options.password or "")).encode("utf-8"))
            self.expected = b"Basic " + token

    def record(self, head):
        with self.lock:
            self.heads.append(head)

    def authorized(self, value, target=b""):
        if self.options.refuse_once and target.startswith(self.options.refuse_once.encode()):
            with self.lock:
                refused = self.refused_once
                self.refused_once = True
            if not refused:
                return False
        if self.options.reject_all:
            return False
        if "Basic" not in self.options.schemes:
            return False
        if self.expected is None:
            return True
        if value is None:
            return False
        scheme, _, token = value.strip().partition(b" ")
        return scheme.lower() == b"basic" and b"Basic " + token.strip() == self.expected


STATE = None


def read_head(sock, pending):
    data = pending
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None, data
        data += chunk
    end = data.index(b"\r\n\r\n") + 4
    return data[:end], data[end:]


def header_value(head, name):
    for line in head.split(b"\r\n")[1:]:
        key, _, value = line.partition(b":")
        if key.strip().lower() == name:
            return value.strip()
    return None


def read_exactly(sock, pending, length):
    data = pending
    while len(data) < length:
        chunk = sock.recv(min(1 << 20, length - len(data)))
        if not chunk:
            break
        data += chunk
    return data[:length], data[length:]


def forward_body(source, pending, length, target):
    """Streams length bytes from source to target; returns what was read beyond them."""
    sent = min(len(pending), length)
    if target is not None and sent:
        target.sendall(pending[:sent])
    rest = pending[sent:]
    while sent < length:
        chunk = source.recv(min(1 << 20, length - sent))
        if not chunk:
            break
        if target is not None:
            target.sendall(chunk)
        sent += len(chunk)
    return rest


def reply_407(sock):
    lines = [b"HTTP/1.1 407 Proxy Authentication Required"]
    for scheme in STATE.options.schemes:
        lines.append(b'Proxy-Authenticate: ' + scheme.encode() + (b' realm="kwvc-test"' if scheme == "Basic" else b""))
    lines.append(b"Content-Length: 0")
    if STATE.options.close_on_407:
        lines.append(b"Connection: close")
    sock.sendall(b"\r\n".join(lines) + b"\r\n\r\n")


def relay_reply(upstream, client):
    head, rest = read_head(upstream, b"")
    if head is None:
        return False
    client.sendall(head)
    length = header_value(head, b"content-length")
    if length is None:
        client.sendall(rest)
        while True:
            chunk = upstream.recv(65536)
            if not chunk:
                return False
            client.sendall(chunk)
    forward_body(upstream, rest, int(length), client)
    # An origin that closes after its reply ends the client's connection too.
    return (header_value(head, b"connection") or b"").lower() != b"close"


def tunnel(client, upstream):
    sockets = [client, upstream]
    while True:
        readable, _, _ = select.select(sockets, [], [])
        for sock in readable:
            data = sock.recv(65536)
            if not data:
                return
            (upstream if sock is client else client).sendall(data)


class ProxyHandler(socketserver.BaseRequestHandler):
    def handle(self):
        with STATE.lock:
            STATE.connections += 1
        client = self.request
        pending = b""
        upstream = None
        try:
            while True:
                head, pending = read_head(client, pending)
                if head is None:
                    return
                STATE.record(head)
                method, target, _ = head.split(b"\r\n", 1)[0].split(b" ", 2)
                length = int(header_value(head, b"content-length") or b"0")
                if not STATE.authorized(header_value(head, b"proxy-authorization"), target):
                    pending = forward_body(client, pending, length, None)
                    reply_407(client)
                    if STATE.options.close_on_407:
                        return
                    continue
                if method == b"CONNECT":
                    host, _, port = target.decode().rpartition(":")
                    upstream = socket.create_connection((host, int(port)))
                    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                    if pending:
                        upstream.sendall(pending)
                    tunnel(client, upstream)
                    return
                url = urlsplit(target.decode())
                if upstream is None:
                    upstream = socket.create_connection((url.hostname, url.port or 80))
                path = url.path or "/"
                if url.query:
                    path += "?" + url.query
                kept = [line for line in head.split(b"\r\n")[1:-2]
                        if line.split(b":", 1)[0].strip().lower() not in (b"proxy-authorization", b"proxy-connection")]
                upstream.sendall(b"\r\n".join([method + b" " + path.encode() + b" HTTP/1.1"] + kept) + b"\r\n\r\n")
                pending = forward_body(client, pending, length, upstream)
                if not relay_reply(upstream, client):
                    return
        except OSError:
            return
        finally:
            if upstream is not None:
                upstream.close()


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        for line in self.rfile:
            command = line.decode("utf-8").strip()
            if command == "RECORDED":
                with STATE.lock:
                    heads = list(STATE.heads)
                self.wfile.write(records_reply(heads))
            elif command == "CONNECTIONS":
                with STATE.lock:
                    self.wfile.write(b"%d\n" % STATE.connections)
            else:
                self.wfile.write(b"ERR\n")
            self.wfile.flush()


def main():
    global STATE
    parser = argparse.ArgumentParser()
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--schemes", default="Basic")
    parser.add_argument("--reject-all", action="store_true")
    parser.add_argument("--close-on-407", action="store_true")
    parser.add_argument("--refuse-once")
    options = parser.parse_args()
    options.schemes = [scheme for scheme in options.schemes.split(",") if scheme]
    STATE = State(options)
    proxy = listen(ProxyHandler)
    control = listen(ControlHandler)
    serve_until_input_closes("PORTS %d %d" % (proxy.server_address[1], control.server_address[1]), proxy, control)


if __name__ == "__main__":
    main()
