#!/usr/bin/env python3
"""A local HTTP proxy that only tunnels, for the library's proxy tests.

It listens on 127.0.0.1 only. A "CONNECT host:port HTTP/1.1" request gets
"HTTP/1.1 200 Connection established" and the bytes are then relayed both
ways; only targets on 127.0.0.1 are accepted (403 otherwise). Every request
head it receives is recorded.

Options:
  --basic USER:PASSWORD   answer 407 with "Proxy-Authenticate: Basic" until
                          the request carries these credentials

Control: one command per line on a second port:
  HEADS  -> "<n>\\n" then n lines, each a request head as JSON text
The first line on standard output is "PORTS <proxy port> <control port>".
The proxy ends when its standard input closes.
"""
import argparse
import base64
import json
import select
import socket
import socketserver
import threading

from listener import listen, serve_until_input_closes

LOCK = threading.Lock()
HEADS = []
OPTIONS = None


def read_head(sock):
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(4096)
        if not chunk:
            return None, b""
        head += chunk
    end = head.index(b"\r\n\r\n") + 4
    return head[:end].decode("latin-1"), head[end:]


def relay(a, b):
    sockets = [a, b]
    while True:
        readable, _, _ = select.select(sockets, [], [], 30)
        if not readable:
            return
        for sock in readable:
            data = sock.recv(65536)
            if not data:
                return
            (b if sock is a else a).sendall(data)


def authorised(head):
    if not OPTIONS.basic:
        return True
    expected = "Basic " + base64.b64encode(OPTIONS.basic.encode()).decode()
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "proxy-authorization" and value.strip() == expected:
            return True
    return False


class ProxyHandler(socketserver.BaseRequestHandler):
    def handle(self):
        client = self.request
        while True:
            head, rest = read_head(client)
            if head is None:
                return
            with LOCK:
                HEADS.append(head)
            method, target, _ = (head.split("\r\n", 1)[0].split(" ") + ["", "", ""])[:3]
            if method != "CONNECT":
                client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
                continue
            if not authorised(head):
                client.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                               b"Proxy-Authenticate: Basic realm=\"kwvc\"\r\nContent-Length: 0\r\n\r\n")
                continue
            host, _, port = target.rpartition(":")
            if host != "127.0.0.1" or not port.isdigit():
                client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                return
            try:
                upstream = socket.create_connection((host, int(port)), timeout=10)
            except OSError:
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            try:
                relay(client, upstream)
            except OSError:
                pass
            finally:
                upstream.close()
            return


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        for line in self.rfile:
            if line.strip() == b"HEADS":
                with LOCK:
                    heads = list(HEADS)
                self.wfile.write(("%d\n" % len(heads) + "".join(json.dumps(h) + "\n" for h in heads)).encode())
            else:
                self.wfile.write(b"ERR\n")
            self.wfile.flush()


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--basic")
    OPTIONS = parser.parse_args()
    proxy = listen(ProxyHandler, backlog=256)
    control = listen(ControlHandler, backlog=256)
    serve_until_input_closes("PORTS %d %d" % (proxy.server_address[1], control.server_address[1]), proxy, control)


if __name__ == "__main__":
    main()
