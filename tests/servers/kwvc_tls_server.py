#!/usr/bin/env python3
"""A local TLS server for the library's TLS tests.

It listens on 127.0.0.1 only, with the certificate and key it is given, and
answers every HTTP request on a connection with 200 and a JSON body that says
how the connection was made:

  {"reused": true|false, "version": "TLSv1.2", "cipher": "...", "requests": n}

"reused" is true when the client resumed a session, "requests" counts the
requests seen on this connection.

Options:
  --cert FILE --key FILE   the server's certificate chain and key (required)
  --max-version 1.2|1.3    highest protocol version offered (default: 1.3)
  --ciphers TEXT           OpenSSL cipher list for TLS 1.2 and below
  --tickets N              TLS 1.3 tickets sent per handshake (default 2)

The first line on standard output is "PORT <port>". The server ends when its
standard input closes.
"""
import argparse
import json
import socket
import socketserver
import ssl

from listener import listen, serve_until_input_closes


def read_request(stream):
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = stream.recv(65536)
        if not chunk:
            return None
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
    return raw


def make_context(options):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.cert, options.key)
    if options.max_version == "1.2":
        context.maximum_version = ssl.TLSVersion.TLSv1_2
    if options.ciphers:
        context.set_ciphers(options.ciphers)
    context.num_tickets = options.tickets
    return context


class TlsHandler(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            stream = self.server.context.wrap_socket(self.request, server_side=True)
        except (ssl.SSLError, OSError):
            return  # the client refused our certificate or offered nothing we accept
        served = 0
        try:
            while read_request(stream) is not None:
                served += 1
                body = json.dumps({"reused": stream.session_reused, "version": stream.version(),
                                   "cipher": stream.cipher()[0], "requests": served}).encode()
                stream.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                               b"Content-Length: %d\r\n\r\n" % len(body) + body)
        except (ssl.SSLError, OSError):
            pass
        finally:
            stream.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--max-version", choices=["1.2", "1.3"], default="1.3")
    parser.add_argument("--ciphers")
    parser.add_argument("--tickets", type=int, default=2)
    options = parser.parse_args()
    server = listen(TlsHandler, backlog=256)
    server.context = make_context(options)
    serve_until_input_closes("PORT %d" % server.server_address[1], server)


if __name__ == "__main__":
    main()
