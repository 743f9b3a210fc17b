"""A fake upload site for the automatic upload under Wine: HTTPS on
127.0.0.1:8443 under its own host name, with a certificate of the suite's
test CA (which the namespace's trust bundle holds), answering every upload
as added."""
import json
import pathlib
import ssl
import subprocess
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import namespace

UPLOAD_HOST = "upload.example.invalid"
PORT = 8443
ORIGIN = f"https://{UPLOAD_HOST}:{PORT}"
UPLOAD_PATH = "/.netlify/functions/account?op=collector_upload"
HOSTS_FILE = pathlib.Path("/etc/hosts")


def issue_certificate(ca_folder: pathlib.Path, folder: pathlib.Path):
    """A server certificate for UPLOAD_HOST signed by the test CA in
    ca_folder (ca.crt, ca.key); returns (certificate, key)."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)

    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", "upload.key", "-out", "upload.csr", "-subj", f"/CN={UPLOAD_HOST}")
    (folder / "upload.ext").write_text(
        f"subjectAltName=DNS:{UPLOAD_HOST}\nbasicConstraints=CA:FALSE\n"
        "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "upload.csr", "-CA", str(ca_folder / "ca.crt"),
            "-CAkey", str(ca_folder / "ca.key"), "-CAcreateserial", "-out", "upload.crt",
            "-days", "2", "-extfile", "upload.ext")
    return folder / "upload.crt", folder / "upload.key"


def resolve_host_locally(folder: pathlib.Path) -> pathlib.Path:
    """UPLOAD_HOST is 127.0.0.1 for the namespace (a bind mount over the
    current hosts file); returns the mounted target for unbinding."""
    hosts = folder / "hosts"
    hosts.write_text(HOSTS_FILE.read_text() + f"\n127.0.0.1 {UPLOAD_HOST}\n")
    namespace.bind_file(hosts, HOSTS_FILE)
    return HOSTS_FILE


class FakeUploadSite:
    def __init__(self, certificate: pathlib.Path, key: pathlib.Path, username: str):
        self.username = username
        self.uploads = []  # (path, headers as a dict, body as parsed JSON)
        self._lock = threading.Lock()
        self.server = ThreadingHTTPServer(("127.0.0.1", PORT), _Handler)
        self.server.daemon_threads = True
        self.server.site = self
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def record(self, path, headers, body) -> int:
        with self._lock:
            self.uploads.append((path, headers, body))
            return len(self.uploads)

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
        number = self.server.site.record(self.path, dict(self.headers.items()), body)
        reply = json.dumps({"status": "added", "username": self.server.site.username,
                            "id": number}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass
