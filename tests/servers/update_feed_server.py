#!/usr/bin/env python3
"""A definitions update feed over HTTPS on 127.0.0.1, for tests.

Serves the files of --root, each request --delay-ms late when asked, and the
file named by --dribble a few bytes a second (a feed on a bad line). Prints
the port it listens on as the first line of standard output, then serves
until its standard input closes. Each request's path is appended to --log (one per line), so a
test can tell what was fetched.
"""
import argparse
import http.server
import os
import ssl
import sys
import time

from listener import serve_until_input_closes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log")
    parser.add_argument("--delay-ms", type=int, default=0,
                        help="answer each request this much later, so a test can overlap requests")
    parser.add_argument("--dribble",
                        help="send this file (a name in --root) two bytes a second, after its headers")
    arguments = parser.parse_args()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=arguments.root, **kwargs)

        def do_GET(self):
            if arguments.log:
                with open(arguments.log, "a", encoding="utf-8") as log:
                    log.write(self.path + "\n")
            if arguments.delay_ms:
                time.sleep(arguments.delay_ms / 1000.0)
            if arguments.dribble and self.path.lstrip("/") == arguments.dribble:
                self.send_dribbled(os.path.join(arguments.root, arguments.dribble))
                return
            super().do_GET()

        def send_dribbled(self, path):
            with open(path, "rb") as source:
                body = source.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                for start in range(0, len(body), 2):
                    self.wfile.write(body[start:start + 2])
                    self.wfile.flush()
                    time.sleep(1)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass

        def log_message(self, format, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(arguments.cert, arguments.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    serve_until_input_closes(str(server.server_address[1]), server)
    return 0


if __name__ == "__main__":
    sys.exit(main())
