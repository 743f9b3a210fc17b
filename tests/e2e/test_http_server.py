"""The HTTP layer of the collector: reply framing, the HTTP layer's own
refusals, the Host check, the guard classes and the POST pipeline."""
import json
import pathlib
import re
import socket
import struct

import pytest

import raw_http
from raw_http import EXTENSION_ORIGIN, GOOD_HOST, PAGE_ORIGIN, get, page_post, request

FIXED_HEADERS = [
    ("Cache-Control", "no-store"),
    ("X-Content-Type-Options", "nosniff"),
    ("X-Frame-Options", "DENY"),
    ("Referrer-Policy", "no-referrer"),
    ("Content-Security-Policy",
     "default-src 'self'; script-src 'self'; style-src 'self'; connect-src 'self'; "
     "frame-ancestors 'none'; base-uri 'none'; form-action 'self'"),
]
HTTP_DATE = re.compile(r"^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d "
                       r"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d GMT$")
UNREGISTERED = "/api/no-such-route"


@pytest.fixture(scope="module", autouse=True)
def serving(shared_collector):
    return shared_collector


def assert_framed(reply, status_line, content_type="application/json; charset=utf-8"):
    assert reply.status_line == status_line
    names = [name for name, _ in reply.headers]
    assert names[:2] == ["Server", "Date"]
    assert HTTP_DATE.match(reply.header("Date"))
    assert reply.headers[2:] == [("Content-Type", content_type)] + FIXED_HEADERS
    assert reply.header("Content-Length") is None


def assert_error(reply, status, message):
    reason = {400: "Bad Request", 403: "Forbidden", 404: "Not Found"}[status]
    assert_framed(reply, f"HTTP/1.0 {status} {reason}")
    assert reply.body == ('{"error": "%s"}' % message).encode("utf-8")


# --- framing -----------------------------------------------------------------

def test_state_reply_is_framed_and_ends_with_the_connection():
    reply = get("/api/state")
    assert_framed(reply, "HTTP/1.0 200 OK")
    state = reply.json()
    assert state["collector"] == "2.2.0"
    # Compact JSON with ", " and ": ", non-ASCII as is.
    assert '"message": "경기 링크를 넣거나 Bridge 경기 목록을 연결하세요."'.encode() in reply.body


def test_query_is_ignored_for_routing():
    assert get("/api/state?x=1&y").status == 200


@pytest.mark.parametrize("path", ["/api/state/", "/index.html", "/API/state", "/api/%73tate",
                                  "/nothing"])
def test_unknown_get_paths(path):
    assert_error(get(path), 404, "찾을 수 없습니다.")


PAGE_FILES = json.loads((pathlib.Path(__file__).resolve().parents[2] / "collector_ui" / "page_files.json")
                        .read_text(encoding="utf-8"))["files"]


@pytest.mark.parametrize("path,file,content_type",
                         [(page["path"], page["file"], page["content_type"]) for page in PAGE_FILES])
def test_page_files(path, file, content_type, build_dir):
    reply = get(path)
    assert_framed(reply, "HTTP/1.0 200 OK", content_type)
    assert reply.body == (build_dir / "collector_ui" / file).read_bytes()


def test_page_has_no_inline_script_or_style():
    page = get("/").body.decode("utf-8")
    assert re.findall(r"<script(?![^>]*\bsrc=)[^>]*>", page) == []
    assert "<style" not in page
    assert re.search(r"\s(style|on[a-z]+)\s*=", page) is None


# --- the HTTP layer's own refusals ---------------------------------------------

LONG = "a" * 65536


@pytest.mark.parametrize("raw,status", [
    ("PUT /api/state HTTP/1.0\r\n\r\n", 501),
    ("OPTIONS /api/state HTTP/1.0\r\n\r\n", 501),
    ("get /api/state HTTP/1.0\r\n\r\n", 501),
    ("DELETE /api/state HTTP/1.1\r\n\r\n", 501),
    ("GET /api/state HTTP/2.0\r\n\r\n", 505),
    ("GET /api/state HTTP/11.0\r\n\r\n", 505),
    ("GET /api/state FTP/1.0\r\n\r\n", 400),
    ("GET /api/state HTTP/1\r\n\r\n", 400),
    ("GET /api/state HTTP/a.b\r\n\r\n", 400),
    ("GET /api/state extra HTTP/1.0\r\n\r\n", 400),
    ("POST /api/exit\r\n\r\n", 400),
    ("GET /" + LONG + " HTTP/1.0\r\n\r\n", 414),
    ("GET /api/state HTTP/1.0\r\nX-Long: " + LONG + "\r\n\r\n", 431),
    ("GET /api/state HTTP/1.0\r\n" + "X-A: b\r\n" * 101 + "\r\n", 431),
])
def test_layer_refusals(raw, status):
    reply = raw_http.parse_reply(raw_http.exchange(raw.encode()))
    assert reply.status == status
    assert [name for name, _ in reply.headers] == [
        "Server", "Date", "Connection", "Content-Type", "Content-Length"]
    assert reply.header("Connection") == "close"
    assert reply.header("Content-Type").startswith("text/html")
    assert int(reply.header("Content-Length")) == len(reply.body) > 0


def test_head_request_gets_501_without_a_page():
    reply = raw_http.parse_reply(raw_http.exchange(b"HEAD /api/state HTTP/1.0\r\n\r\n"))
    assert reply.status == 501
    assert int(reply.header("Content-Length")) > 0
    assert reply.body == b""


def test_hundred_header_lines_are_accepted():
    raw = "GET /api/state HTTP/1.0\r\nHost: " + GOOD_HOST + "\r\n" + "X-A: b\r\n" * 99 + "\r\n"
    assert raw_http.parse_reply(raw_http.exchange(raw.encode())).status == 200


def test_empty_request_gets_no_reply():
    assert raw_http.exchange(b"\r\n") == b""


# --- Host check ----------------------------------------------------------------

@pytest.mark.parametrize("host", [None, "localhost:8765", "127.0.0.1", "127.0.0.1:80",
                                  "127.0.0.1:8765 ", "127.0.0.1:08765", ""])
def test_wrong_host_is_refused(host):
    assert_error(get("/api/state", host=host), 403, "잘못된 호스트")
    assert_error(get("/", host=host), 403, "잘못된 호스트")
    assert_error(page_post("/api/exit", host=host), 403, "잘못된 호스트")
    assert_error(get(UNREGISTERED, host=host), 403, "잘못된 호스트")


def test_host_header_name_is_case_insensitive():
    reply = request("GET", "/api/state", host=None, headers=[("hOsT", GOOD_HOST)])
    assert reply.status == 200


def test_get_needs_no_origin():
    assert get("/api/state", headers=[("Origin", "https://example.org")]).status == 200


# --- page route guard ------------------------------------------------------------

@pytest.mark.parametrize("origin,content_type", [
    (PAGE_ORIGIN, "application/json"),
    (PAGE_ORIGIN, "application/json; charset=utf-8"),
    (PAGE_ORIGIN, "application/jsonp"),  # a prefix is all the check asks for
])
def test_page_route_guard_passes(origin, content_type):
    reply = page_post(UNREGISTERED, origin=origin, content_type=content_type)
    assert_error(reply, 404, "찾을 수 없습니다.")


@pytest.mark.parametrize("origin,content_type", [
    (None, "application/json"),
    ("", "application/json"),
    (EXTENSION_ORIGIN, "application/json"),
    ("https://example.org", "application/json"),
    ("http://localhost:8765", "application/json"),
    ("http://127.0.0.1:8765/", "application/json"),
    ("HTTP://127.0.0.1:8765", "application/json"),
    (PAGE_ORIGIN, None),
    (PAGE_ORIGIN, "text/plain"),
    (PAGE_ORIGIN, "Application/JSON"),
    (PAGE_ORIGIN, "application/jso"),
    (PAGE_ORIGIN, "x-application/json"),
])
def test_page_route_guard_refuses(origin, content_type):
    for path in (UNREGISTERED, "/api/exit"):
        reply = page_post(path, origin=origin, content_type=content_type)
        assert_error(reply, 403, "수집기 화면에서 실행하세요.")


# --- POST pipeline -------------------------------------------------------------------

def post_with_length(length_header, body=b""):
    headers = [("Origin", PAGE_ORIGIN), ("Content-Type", "application/json")]
    if length_header is not None:
        headers.append(("Content-Length", length_header))
    return request("POST", UNREGISTERED, headers=headers, body=body, content_length=False)


@pytest.mark.parametrize("length", [None, "0", "-1", "100001", "99999999999999999999"])
def test_body_size_limits(length):
    assert_error(post_with_length(length, b"{}" if length else b""), 400, "요청 크기를 확인하세요.")


def test_oversized_body_is_refused_before_reading():
    # The announced body is never sent: a server that tried to read it would hang.
    assert_error(post_with_length("100001"), 400, "요청 크기를 확인하세요.")


def test_largest_body_is_read():
    body = b'{"a": "' + b"x" * (100000 - 9) + b'"}'
    assert len(body) == 100000
    assert_error(page_post(UNREGISTERED, body=body), 404, "찾을 수 없습니다.")


def test_chunked_body_is_refused():
    headers = [("Origin", PAGE_ORIGIN), ("Content-Type", "application/json"),
               ("Transfer-Encoding", "chunked")]
    reply = request("POST", UNREGISTERED, headers=headers, body=b"2\r\n{}\r\n0\r\n\r\n",
                    content_length=False)
    assert_error(reply, 400, "요청 크기를 확인하세요.")


@pytest.mark.parametrize("length", ["abc", "1.5", "0x10", "2 2"])
def test_length_that_is_not_an_integer(length):
    reply = post_with_length(length, b"{}")
    assert reply.status == 400
    message = reply.json()["error"]
    assert message and message != "요청 크기를 확인하세요."


def test_length_with_sign_and_blanks():
    assert post_with_length(" +2 ", b"{}").status == 404


@pytest.mark.parametrize("body", [b"[]", b"1", b'"text"', b"null"])
def test_body_must_be_an_object(body):
    assert_error(page_post(UNREGISTERED, body=body), 400, "요청 형식이 다릅니다.")


@pytest.mark.parametrize("body", [b"{", b"{'a': 1}", b'{"a": "\xff"}', b"\xef\xbb\xbf"])
def test_body_that_is_not_json(body):
    reply = page_post(UNREGISTERED, body=body)
    assert reply.status == 400
    message = reply.json()["error"]  # valid UTF-8 even for a body that is not
    assert 0 < len(message) <= 180


def test_byte_order_mark_is_skipped():
    assert page_post(UNREGISTERED, body=b"\xef\xbb\xbf{}").status == 404


def test_unregistered_post_from_extension_is_refused_as_page_route():
    reply = request("POST", UNREGISTERED, headers=[("Origin", EXTENSION_ORIGIN)], body=b"{}")
    assert_error(reply, 403, "수집기 화면에서 실행하세요.")


# --- connections -------------------------------------------------------------------------

def test_each_connection_is_served_on_its_own():
    # A client that never finishes its head does not hold up the others.
    with socket.create_connection((raw_http.HOST, raw_http.PORT), timeout=10) as slow:
        slow.sendall(b"GET /api/state HTTP/1.0\r\nHost: ")
        assert get("/api/state").status == 200
        slow.sendall(GOOD_HOST.encode() + b"\r\n\r\n")
        assert raw_http.parse_reply(read_to_end(slow)).status == 200


def test_clients_that_leave_early_do_not_disturb_the_server():
    for _ in range(20):
        with socket.create_connection((raw_http.HOST, raw_http.PORT), timeout=10) as gone:
            gone.sendall(b"GET / HTTP/1.0\r\nHost: " + GOOD_HOST.encode() + b"\r\n\r\n")
            gone.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    assert get("/api/state").status == 200


def read_to_end(connection):
    chunks = []
    while chunk := connection.recv(65536):
        chunks.append(chunk)
    return b"".join(chunks)
