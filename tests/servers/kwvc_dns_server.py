#!/usr/bin/env python3
"""A local DNS server for the library's resolver tests.

It answers A queries over UDP on port 53 of every address given with
--listen, and records every query it receives. Addresses given with --silent
are bound and record queries but never answer (a server that is down without saying so); an
address that is not bound at all answers with ICMP port unreachable. Port 53
needs a private network namespace (the tests make one) or root.

The zone is a JSON object set over the control port:

  {"names": {"host.test": {...}, ...}}

and each name (matched without case) may say:

  a           list of IPv4 addresses (A records)
  ttl         time to live of the records (default 60)
  rcode       response code (default 0; names not in the zone get 3)
  tc          set the truncation bit
  cname       add a CNAME record to this target (and nothing else unless a/aaaa)
  aaaa        list of IPv6 addresses (AAAA records)
  delay_ms    answer after this long
  drop        never answer
  sequence    a list of objects like this one, used for the first, second,
              ... query of the name (the last repeats); each overrides the rest
  by_server   {"127.0.0.x": {...}}: overrides for queries to that address
  forge       first send a forged answer with address 6.6.6.6, then the real
              one 50 ms later (or after delay_ms): "id" (wrong id), "source"
              (right id, from another port), "question" (another name),
              "case" (the name in lower case)

Control: one command per line on a TCP port of 127.0.0.1:
  ZONE <json on one line>  -> OK
  QUERIES                  -> "<n>\n" then n JSON lines
                              {"server", "port", "id", "name", "type"}
  RESET                    -> OK (forgets the recorded queries)
The first line on standard output is "PORT <control port>".
"""
import argparse
import json
import socket
import socketserver
import struct
import threading

from listener import listen, serve_until_input_closes

LOCK = threading.Lock()
ZONE = {"names": {}}
QUERIES = []
COUNTS = {}
FORGED_ADDRESS = "6.6.6.6"


def parse_query(data):
    """id, flags, the question name as raw wire bytes, its text, type, end offset."""
    if len(data) < 12:
        return None
    ident, flags, qdcount = struct.unpack(">HHH", data[:6])
    if qdcount != 1:
        return None
    at, labels = 12, []
    while at < len(data):
        length = data[at]
        if length == 0 or length > 63:
            break
        labels.append(data[at + 1:at + 1 + length])
        at += 1 + length
    if at >= len(data) or data[at] != 0 or at + 5 > len(data):
        return None
    wire = data[12:at + 1]
    qtype, qclass = struct.unpack(">HH", data[at + 1:at + 5])
    text = b".".join(labels).decode("latin-1")
    return ident, flags, wire, text, qtype, at + 5


def encode_name(text):
    out = b""
    for label in text.rstrip(".").split("."):
        out += bytes([len(label)]) + label.encode("latin-1")
    return out + b"\x00"


def record(owner, rtype, ttl, rdata):
    return owner + struct.pack(">HHIH", rtype, 1, ttl, len(rdata)) + rdata


def build_answer(ident, rd_flag, question_wire, qtype, spec, address_override=None):
    rcode = spec.get("rcode", 0)
    flags = 0x8080 | rd_flag | (rcode & 0xF)  # QR, RA
    if spec.get("tc"):
        flags |= 0x0200
    answers = []
    ttl = spec.get("ttl", 60)
    pointer = b"\xc0\x0c"
    owner = pointer
    if spec.get("cname"):
        target = encode_name(spec["cname"])
        answers.append(record(pointer, 5, ttl, target))
        owner = target
    addresses = [address_override] if address_override else spec.get("a", [])
    for address in addresses:
        answers.append(record(owner, 1, ttl, socket.inet_aton(address)))
    for address in spec.get("aaaa", []):
        answers.append(record(owner, 28, ttl, socket.inet_pton(socket.AF_INET6, address)))
    header = struct.pack(">HHHHHH", ident, flags, 1, len(answers), 0, 0)
    return header + question_wire + struct.pack(">HH", qtype, 1) + b"".join(answers)


def effective_spec(name, server):
    with LOCK:
        names = {key.lower(): value for key, value in ZONE.get("names", {}).items()}
        spec = names.get(name.lower())
        index = COUNTS.get(name.lower(), 0)
        COUNTS[name.lower()] = index + 1
    if spec is None:
        return {"rcode": 3}
    spec = dict(spec)
    sequence = spec.pop("sequence", None)
    if sequence:
        spec.update(sequence[min(index, len(sequence) - 1)])
    by_server = spec.pop("by_server", {})
    spec.update(by_server.get(server, {}))
    return spec


def forged_question(question_wire, how):
    if how == "case":
        return question_wire.lower()
    return b"\x04evil" + question_wire


def serve(sock, address, silent):
    while True:
        data, peer = sock.recvfrom(4096)
        parsed = parse_query(data)
        if not parsed:
            continue
        ident, flags, wire, text, qtype, _ = parsed
        with LOCK:
            QUERIES.append({"server": address, "port": peer[1], "id": ident, "name": text, "type": qtype})
        if silent:
            continue
        spec = effective_spec(text, address)
        if spec.get("drop"):
            continue
        rd = flags & 0x0100
        answer = build_answer(ident, rd, wire, qtype, spec)
        delay = spec.get("delay_ms", 0) / 1000.0
        forge = spec.get("forge")
        if forge:
            if forge == "id":
                fake = build_answer(ident ^ 0x5A5A, rd, wire, qtype, spec, FORGED_ADDRESS)
            elif forge in ("question", "case"):
                fake = build_answer(ident, rd, forged_question(wire, forge), qtype, spec, FORGED_ADDRESS)
            else:
                fake = build_answer(ident, rd, wire, qtype, spec, FORGED_ADDRESS)
            sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            if forge == "source":
                sender.bind((address, 0))
                sender.sendto(fake, peer)
                sender.close()
            else:
                sock.sendto(fake, peer)
            delay = max(delay, 0.05)
        if delay:
            threading.Timer(delay, sock.sendto, (answer, peer)).start()
        else:
            sock.sendto(answer, peer)


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        global ZONE
        for line in self.rfile:
            command, _, argument = line.decode("utf-8").strip().partition(" ")
            if command == "ZONE":
                with LOCK:
                    ZONE = json.loads(argument)
                    COUNTS.clear()
                self.wfile.write(b"OK\n")
            elif command == "QUERIES":
                with LOCK:
                    queries = list(QUERIES)
                out = "%d\n" % len(queries) + "".join(json.dumps(q) + "\n" for q in queries)
                self.wfile.write(out.encode())
            elif command == "RESET":
                with LOCK:
                    QUERIES.clear()
                    COUNTS.clear()
                self.wfile.write(b"OK\n")
            else:
                self.wfile.write(b"ERR\n")
            self.wfile.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--listen", action="append", default=[])
    parser.add_argument("--silent", action="append", default=[])
    parser.add_argument("--port", type=int, default=53)
    options = parser.parse_args()
    for address in options.listen + options.silent:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((address, options.port))
        silent = address not in options.listen
        threading.Thread(target=serve, args=(sock, address, silent), daemon=True).start()
    control = listen(ControlHandler)
    serve_until_input_closes("PORT %d" % control.server_address[1], control)


if __name__ == "__main__":
    main()
