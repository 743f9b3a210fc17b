"""A fake Bridge web-replay endpoint for the end-to-end suite.

It serves HTTPS on 127.0.0.1:443 inside the suite's private namespace, under
the host name compiled into the collector (BRIDGE_HOST), with a certificate of
a test CA made here with the openssl command-line tool. `install_trust` makes
that host name resolve to 127.0.0.1 and adds the test CA to the system bundle
by bind mounts that only the namespace sees, so the shipped binary talks to
this server as it would to Bridge and reads no setting for it.

Answers are scripted per match ID: a status with a body, optionally held back
until the test releases them, or slowed down by a fixed delay. Pages (HTML,
such as a match list for the companion extension to read) are served by path."""
import base64
import dataclasses
import gzip
import html
import json
import os
import pathlib
import ssl
import subprocess
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import namespace
from landings_replays import make_player, make_replay, response_text

BRIDGE_HOST = os.environ.get("BRIDGE_HOST", "bridge.example.invalid")
REPLAY_PATH = "/api/v1/web-replay/replays/"
HOSTS_FILE = pathlib.Path("/etc/hosts")
SYSTEM_BUNDLE = pathlib.Path("/etc/ssl/certs/ca-certificates.crt")
REAL_MATCH_ID = "match.bro.official.2018-04.eu.squad-fpp.2018.04.05.fc6db7bd-f16b-43e5-aa2d-1d6e2a66c57c"
# The real match of the test data (tests/data/README.md tells where it comes from).
REPLAY_DATA = pathlib.Path(__file__).resolve().parents[1] / "data" / "replays"
REAL_MATCH_FILE = REPLAY_DATA / f"{REAL_MATCH_ID}.json"
HOLD_LIMIT = 30.0  # seconds a held answer waits at most for its release


@dataclasses.dataclass
class Certificates:
    ca_file: pathlib.Path
    cert_file: pathlib.Path
    key_file: pathlib.Path


def make_certificates(folder: pathlib.Path) -> Certificates:
    """A test CA and a server certificate for BRIDGE_HOST signed by it."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)

    ec_key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec_key, "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
            "-subj", "/CN=Collector e2e test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec_key, "-keyout", "server.key", "-out", "server.csr",
            "-subj", f"/CN={BRIDGE_HOST}")
    (folder / "server.ext").write_text(
        f"subjectAltName=DNS:{BRIDGE_HOST}\nbasicConstraints=CA:FALSE\n"
        "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "server.ext")
    return Certificates(folder / "ca.crt", folder / "server.crt", folder / "server.key")


def install_trust(folder: pathlib.Path, certificates: Certificates):
    """Inside the namespace: BRIDGE_HOST is 127.0.0.1, and the test CA is
    trusted besides the system's. Returns the mounted targets."""
    hosts = folder / "hosts"
    hosts.write_text(HOSTS_FILE.read_text() + f"\n127.0.0.1 {BRIDGE_HOST}\n")
    bundle = folder / "ca-certificates.crt"
    bundle.write_bytes(SYSTEM_BUNDLE.read_bytes() + b"\n" + certificates.ca_file.read_bytes())
    namespace.bind_file(hosts, HOSTS_FILE)
    namespace.bind_file(bundle, SYSTEM_BUNDLE)
    return [HOSTS_FILE, SYSTEM_BUNDLE]


def replay_response(match_id: str, players: int = 2, map_id: str = "Baltic_Main") -> bytes:
    """A small replay response that passes the collector's validation."""
    people = [make_player([(1, 10, 20)], 0, {"n": f"p{i}", "t": 1}) for i in range(players)]
    return response_text(make_replay(people, map_id=map_id)).encode()


def player_count(response: bytes) -> int:
    document = json.loads(gzip.decompress(base64.b64decode(json.loads(response)["replayData"])))
    return len(document["p"])


@dataclasses.dataclass
class Answer:
    status: int
    body: bytes
    held: bool = False
    delay: float = 0.0  # seconds before the answer is sent, for a slow Bridge
    arrived: threading.Event = dataclasses.field(default_factory=threading.Event)
    released: threading.Event = dataclasses.field(default_factory=threading.Event)


class FakeBridge:
    """The web-replay endpoint on 127.0.0.1:443; a match without an answer gets 404."""

    def __init__(self, certificates: Certificates):
        self.answers = {}
        self.pages = {}  # path -> HTML
        self.requests = []  # (match ID, headers as a list of pairs)
        self._lock = threading.Lock()
        self.server = ThreadingHTTPServer(("127.0.0.1", 443), _Handler)
        self.server.daemon_threads = True
        self.server.bridge = self
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificates.cert_file, certificates.key_file)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def serve(self, match_id: str, body: bytes, status: int = 200, held: bool = False,
              delay: float = 0.0) -> Answer:
        answer = Answer(status, body, held, delay)
        with self._lock:
            self.answers[match_id] = answer
        return answer

    def page(self, path: str, text: str) -> str:
        """Serves `text` as an HTML page at `path`; returns the page's address."""
        with self._lock:
            self.pages[path] = text.encode()
        return f"https://{BRIDGE_HOST}{path}"

    def page_for(self, path: str):
        with self._lock:
            return self.pages.get(path)

    def requested(self):
        with self._lock:
            return [match_id for match_id, _ in self.requests]

    def answer_for(self, match_id: str, headers) -> Answer:
        with self._lock:
            self.requests.append((match_id, headers))
            return self.answers.get(match_id, Answer(404, b'{"message": "not found"}'))

    def close(self):
        with self._lock:
            for answer in self.answers.values():
                answer.released.set()
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


def match_list_page(match_ids, profile=None, rank_items=()) -> str:
    """A Bridge match list: a replay link per match (newest first) among links
    that name no match the collector would take, and, when given, the
    account's profile and rank data in an embedded JSON block."""
    links = [f'<li><a href="/ko/replay/{html.escape(m)}/2d">{html.escape(m)}</a></li>' for m in match_ids]
    others = [
        '<a href="/ko/profile">프로필</a>',
        '<a href="https://other.example.invalid/ko/replay/match.elsewhere">다른 사이트</a>',
        f'<a href="http://{BRIDGE_HOST}/ko/replay/match.plain-http">HTTP 링크</a>',
        f'<a href="/ko/replay?id={match_ids[0] if match_ids else "match.none"}">쿼리의 경기</a>',
    ]
    data = {"props": {"profile": profile, "matches": list(rank_items)}}
    block = json.dumps(data, ensure_ascii=False).replace("</", "<\\/")
    return ("<!doctype html><html lang=\"ko\"><head><meta charset=\"utf-8\"><title>PUBG Bridge</title>"
            "<link rel=\"icon\" href=\"data:,\"></head><body><nav>" + "".join(others) + "</nav>"
            "<ol class=\"matches\">" + "".join(links) + "</ol>"
            f'<script type="application/json" id="page-data">{block}</script></body></html>')


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        path = self.path
        page = self.server.bridge.page_for(path)
        if page is not None:
            self._send(200, "text/html; charset=utf-8", page)
            return
        match_id = urllib.parse.unquote(path[len(REPLAY_PATH):]) if path.startswith(REPLAY_PATH) else ""
        answer = self.server.bridge.answer_for(match_id, list(self.headers.items()))
        if answer.held:
            answer.arrived.set()
            answer.released.wait(HOLD_LIMIT)
        if answer.delay:
            time.sleep(answer.delay)
        self._send(answer.status, "application/json", answer.body)

    def _send(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass
