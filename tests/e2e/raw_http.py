"""A minimal HTTP client over raw sockets, so that tests see the exact bytes
of a reply (status line, header order, no Content-Length, close after body)
and can send requests no ordinary client would."""
import json
import socket
from dataclasses import dataclass, field

HOST = "127.0.0.1"
PORT = 8765
PAGE_ORIGIN = f"http://{HOST}:{PORT}"
GOOD_HOST = f"{HOST}:{PORT}"
EXTENSION_ORIGIN = "chrome-extension://" + "abcdefghijklmnop" * 2


@dataclass
class Reply:
    raw: bytes
    status_line: str = ""
    headers: list = field(default_factory=list)  # (name, value) in order
    body: bytes = b""

    @property
    def status(self) -> int:
        return int(self.status_line.split(" ")[1])

    def header(self, name):
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return None

    def json(self):
        return json.loads(self.body.decode("utf-8"))


def parse_reply(raw: bytes) -> Reply:
    head, separator, body = raw.partition(b"\r\n\r\n")
    assert separator, f"no end of head in {raw[:200]!r}"
    lines = head.decode("latin-1").split("\r\n")
    headers = [tuple(line.split(": ", 1)) for line in lines[1:]]
    return Reply(raw=raw, status_line=lines[0], headers=headers, body=body)


def exchange(data: bytes, timeout: float = 10.0, port: int = PORT) -> bytes:
    """Sends the bytes, then reads until the server closes the connection."""
    with socket.create_connection((HOST, port), timeout=timeout) as connection:
        connection.sendall(data)
        chunks = []
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                return b"".join(chunks)
            chunks.append(chunk)


def request(method: str, path: str, headers=None, body: bytes = None, host: str = GOOD_HOST,
            content_length: bool = True) -> Reply:
    """One request; `headers` is a list of (name, value) sent in order after Host."""
    lines = [f"{method} {path} HTTP/1.0"]
    if host is not None:
        lines.append(f"Host: {host}")
    for name, value in headers or []:
        lines.append(f"{name}: {value}")
    if body is not None and content_length:
        lines.append(f"Content-Length: {len(body)}")
    data = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + (body or b"")
    return parse_reply(exchange(data))


def get(path: str, **kwargs) -> Reply:
    return request("GET", path, **kwargs)


def page_post(path: str, body: bytes = b"{}", content_type: str = "application/json",
              origin: str = PAGE_ORIGIN, **kwargs) -> Reply:
    headers = []
    if origin is not None:
        headers.append(("Origin", origin))
    if content_type is not None:
        headers.append(("Content-Type", content_type))
    return request("POST", path, headers=headers, body=body, **kwargs)
