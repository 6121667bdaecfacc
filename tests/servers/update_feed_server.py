#!/usr/bin/env python3
"""A definitions update feed over HTTPS on 127.0.0.1, for tests.

Serves the files of --root, each request --delay-ms late when asked. Prints
the port it listens on as the first line of standard output, then serves
until killed. Each request's path is appended to --log (one per line), so a
test can tell what was fetched.
"""
import argparse
import http.server
import ssl
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log")
    parser.add_argument("--delay-ms", type=int, default=0,
                        help="answer each request this much later, so a test can overlap requests")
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
            super().do_GET()

        def log_message(self, format, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(arguments.cert, arguments.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
