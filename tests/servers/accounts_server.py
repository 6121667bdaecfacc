#!/usr/bin/env python3
"""A fake accounts, sign-in and partner-tracking service on 127.0.0.1, for tests.

Prints the port it listens on as the first line of standard output, then
serves until its standard input closes. Plain http: the application sends tokens over plain http
to a loopback address only.

What it serves by default:
  GET  /connect/authorize      checks the client, the PKCE challenge (S256) and
                               the redirect address, then answers 302 to the
                               redirect address with a fresh code and the state
  POST /connect/token          exchanges a code once, when SHA-256 of the
                               code_verifier matches its challenge
  GET  /api/account/data       the profile, for a token it handed out
  POST /api/account/sessions/current/finalize   revokes the token
  GET  /api/tracking/vuruvizid 204 (no campaign)
  POST /desktop/install_complete 200
A token, code or verifier that does not match gets 400 or 401.

Control (the tests' side door):
  POST /_control/script   {"path": p, "status": s, "body": text, "headers": {},
                           "delay": seconds}: the next request to p gets this
                           answer instead (queued, in order); with
                           "body_size": n the body is n bytes of JSON-looking
                           text, streamed, and /_control/requests later tells
                           under "sent" how many of them the client took
  GET  /_control/requests every request so far: method, path, query, headers, body
  POST /_control/profile  the profile /api/account/data answers with from now on
  POST /_control/expires_in {"expires_in": n}: the lifetime of the next tokens
"""
import base64
import hashlib
import http.server
import json
import secrets
import sys
import threading
import time
import urllib.parse

from listener import serve_until_input_closes

CLIENT_ID = "wmfqtucik-roksnid-2"

lock = threading.Lock()
state = {
    "scripts": {},
    "requests": [],
    "codes": {},
    "tokens": set(),
    "expires_in": 3600,
    "profile": {"details": {"id": "acc-1", "language": "en", "status": 1, "optin": True,
                            "firstName": "Ada", "lastName": "Lovelace", "email": "ada@example.test"},
                "modules": [{"name": "extra"}]},
}


def s256(verifier):
    digest = hashlib.sha256(verifier.encode("ascii")).digest()
    return base64.urlsafe_b64encode(digest).rstrip(b"=").decode("ascii")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def answer(self, status, body=b"", headers=None, content_type="application/json"):
        if status in (204, 304):
            body = b""  # these answers carry no body, whatever a script says
        if isinstance(body, str):
            body = body.encode("utf-8")
        elif not isinstance(body, bytes):
            body = json.dumps(body).encode("utf-8")
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        if body and content_type and not (headers and "Content-Type" in headers):
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def stream(self, path, status, size):
        """Sends a body of `size` bytes in pieces; records how much got out."""
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        piece = b'{"access_token":"' + b"a" * 65536
        sent = 0
        try:
            while sent < size:
                chunk = piece[:min(len(piece), size - sent)]
                self.wfile.write(chunk)
                sent += len(chunk)
            self.wfile.flush()
        except OSError:
            self.close_connection = True
        with lock:
            state["requests"].append({"method": "STREAMED", "path": path, "sent": sent, "size": size})

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def bearer(self):
        value = self.headers.get("Authorization", "")
        return value[len("Bearer "):] if value.startswith("Bearer ") else None

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        body = self.read_body()
        if url.path.startswith("/_control/"):
            return self.control(url.path, body)
        with lock:
            state["requests"].append({
                "method": self.command, "path": url.path, "query": url.query,
                "headers": {name: value for name, value in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
            })
            queue = state["scripts"].get(url.path)
            script = queue.pop(0) if queue else None
        if script:
            if script.get("delay"):
                time.sleep(script["delay"])
            if script.get("body_size"):
                return self.stream(url.path, script["status"], script["body_size"])
            return self.answer(script["status"], script.get("body", ""), script.get("headers"))
        route = {
            ("GET", "/connect/authorize"): self.authorize,
            ("POST", "/connect/token"): self.token,
            ("GET", "/api/account/data"): self.account_data,
            ("POST", "/api/account/sessions/current/finalize"): self.finalize,
            ("GET", "/api/tracking/vuruvizid"): lambda *_: self.answer(204),
            ("POST", "/desktop/install_complete"): lambda *_: self.answer(200, {"ok": True}),
        }.get((self.command, url.path))
        if not route:
            return self.answer(404, {"error": "not_found"})
        return route(url, body)

    def authorize(self, url, body):
        query = dict(urllib.parse.parse_qsl(url.query))
        if (query.get("client_id") != CLIENT_ID or query.get("response_type") != "code"
                or query.get("code_challenge_method") != "S256" or not query.get("code_challenge")
                or not query.get("state") or not query.get("redirect_uri")):
            return self.answer(400, {"error": "invalid_request"})
        code = secrets.token_urlsafe(24)
        with lock:
            state["codes"][code] = {"challenge": query["code_challenge"], "redirect_uri": query["redirect_uri"]}
        location = query["redirect_uri"] + "?" + urllib.parse.urlencode({"code": code, "state": query["state"]})
        return self.answer(302, b"", {"Location": location})

    def token(self, url, body):
        form = dict(urllib.parse.parse_qsl(body.decode("utf-8")))
        with lock:
            issued = state["codes"].pop(form.get("code", ""), None)
            lifetime = state["expires_in"]
        if (not issued or form.get("grant_type") != "authorization_code"
                or form.get("client_id") != CLIENT_ID
                or form.get("redirect_uri") != issued["redirect_uri"]
                or s256(form.get("code_verifier", "")) != issued["challenge"]):
            return self.answer(400, {"error": "invalid_grant"})
        access = "at-" + secrets.token_urlsafe(24)
        with lock:
            state["tokens"].add(access)
        return self.answer(200, {"access_token": access, "token_type": "Bearer", "expires_in": lifetime,
                                 "refresh_token": "rt-" + secrets.token_urlsafe(24), "scope": "openid profile",
                                 "id_token": "it-" + secrets.token_urlsafe(24)})

    def account_data(self, url, body):
        with lock:
            known = self.bearer() in state["tokens"]
            profile = state["profile"]
        if not known:
            return self.answer(401, {"error": "invalid_token"})
        return self.answer(200, profile)

    def finalize(self, url, body):
        with lock:
            token = self.bearer()
            if token not in state["tokens"]:
                return self.answer(401, {"error": "invalid_token"})
            state["tokens"].discard(token)
        return self.answer(200, b"")

    def control(self, path, body):
        data = json.loads(body or b"{}")
        with lock:
            if path == "/_control/script":
                state["scripts"].setdefault(data["path"], []).append(data)
                reply = {"ok": True}
            elif path == "/_control/requests":
                reply = state["requests"]
            elif path == "/_control/profile":
                state["profile"] = data
                reply = {"ok": True}
            elif path == "/_control/expires_in":
                state["expires_in"] = data["expires_in"]
                reply = {"ok": True}
            else:
                return self.answer(404, {"error": "not_found"})
        return self.answer(200, reply)

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    serve_until_input_closes(str(server.server_address[1]), server)
    return 0


if __name__ == "__main__":
    sys.exit(main())
