"""What the local test servers share.

Each listens on 127.0.0.1 with threaded TCP listeners served in the
background, says where on its first line of standard output, and lives as
long as the test that started it: it ends when its standard input closes
(tests/support/ServerProcess.cpp closes it), so it never outlives the test.
"""
import socketserver
import sys
import threading


class Listener(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def listen(handler, address=("127.0.0.1", 0), backlog=5):
    """A listener on `address` (a free port of 127.0.0.1 by default) whose
    connections `handler` serves, each on a thread of its own. `backlog` is
    how many connections may wait to be accepted."""
    server = Listener(address, handler, bind_and_activate=False)
    server.request_queue_size = backlog
    try:
        server.server_bind()
        server.server_activate()
    except BaseException:
        server.server_close()
        raise
    return server


def records_reply(records):
    """The control ports' answer that carries records: their count, then each
    one's length on a line of its own followed by its bytes."""
    out = b"%d\n" % len(records)
    for record in records:
        out += b"%d\n" % len(record) + record
    return out


def serve_until_input_closes(first_line, *servers):
    """Serves `servers` in the background, announces `first_line` and returns
    once standard input closes."""
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(first_line, flush=True)
    while sys.stdin.buffer.read(4096):
        pass
