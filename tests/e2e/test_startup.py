"""Start-up of the collector: the command line, the self-check, failed starts
and the hand-off to a collector that already runs."""
import socket
import threading

import pytest

import raw_http
from collector_process import folder_snapshot, port_answers, write_json


# --- command line and self-check -------------------------------------------------

def test_self_check_of_the_embedded_page(program):
    result = program.run("--self-check")
    assert result.returncode == 0
    assert result.stdout == b'{"version": "2.2.0", "ok": true, "frozen": true}\n'
    assert not port_answers()


def test_self_check_report_file(program, tmp_path):
    report = tmp_path / "report.json"
    report.write_text("old content that is longer than the report itself" * 3)
    result = program.run("--self-check", "--check-report", str(report))
    assert result.returncode == 0
    assert result.stdout == b""
    assert report.read_bytes() == b'{"version": "2.2.0", "ok": true, "frozen": true}'


def test_self_check_report_that_cannot_be_written(program, tmp_path):
    result = program.run("--self-check", "--check-report", str(tmp_path / "missing" / "r.json"))
    assert result.returncode != 0


def test_check_report_without_self_check_is_ignored(program, tmp_path):
    program.start("--check-report", str(tmp_path / "r.json"))
    assert program.exit() == 0
    assert not (tmp_path / "r.json").exists()


SERVING_LINE = ('수집기가 실행 중입니다: http://127.0.0.1:8765/ (끝내려면 페이지의 "수집기 종료" 또는 '
                '이 창에서 Ctrl+C)')
NO_BROWSER_LINE = "브라우저를 열지 못했습니다. 브라우저 주소창에 http://127.0.0.1:8765/ 을 입력하세요."


@pytest.mark.parametrize("open_page, lines", [
    (False, [SERVING_LINE]),
    # The suite's namespace has no desktop: nothing can open a browser there.
    (True, [SERVING_LINE, NO_BROWSER_LINE]),
])
def test_start_tells_where_the_page_is(program, open_page, lines):
    program.start("--no-auto", open_page=open_page)
    assert program.exit() == 0
    out, _ = program.process.communicate()
    assert out.decode().splitlines() == lines


def test_help_and_usage_errors(program):
    help_result = program.run("--help")
    assert help_result.returncode == 0
    assert "로그인 정보 없이 Bridge 리플레이 응답을 내 PC에 보관합니다." in help_result.stdout.decode()
    assert "시작할 때 자동 수집하지 않음" in help_result.stdout.decode()
    for args in (["--bogus"], ["positional"], ["--output"], ["--no-auto=1"]):
        result = program.run(*args)
        assert result.returncode == 2, args
        assert result.stderr.startswith(b"usage:")


def test_option_prefix_and_equals_form(program, tmp_path):
    state = program.start(f"--out={tmp_path / 'a'}", "--no-a").state()
    assert state["folder"] == str(tmp_path / "a")


# --- failed starts -----------------------------------------------------------------

@pytest.mark.parametrize("files", [
    {"리플레이_보관/collector_index.json": '{"matches": []}'},
    {"리플레이_보관/collector_index.json": '{"version": 1}'},
    {"리플레이_보관/collector_index.json": '\ufeff{"matches": {}}'},
    {".collector-settings.json": '{"folder": "x"}'},
    {".collector-settings.json": 'not json'},
    {".collector-settings.json": '{"output": 5}'},
])
def test_damaged_files_end_the_start_with_status_1(program, files):
    for name, text in files.items():
        path = program.folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    before = folder_snapshot(program.folder)
    result = program.run()
    assert result.returncode == 1
    assert folder_snapshot(program.folder) == before
    assert not port_answers()


def test_output_option_skips_a_damaged_settings_file(program):
    (program.folder / ".collector-settings.json").write_text("{", encoding="utf-8")
    program.start("--output", "elsewhere")
    assert program.exit() == 0


# --- stopping ----------------------------------------------------------------------------

def test_exit_replies_then_ends_the_process(collector):
    assert collector.exit() == 0
    assert not port_answers()


def test_console_interrupt_ends_with_status_0(collector):
    assert collector.interrupt() == 0
    assert not port_answers()


# --- hand-off to a running collector -------------------------------------------------------

class FakePeer:
    """Something listening on 127.0.0.1:8765 that records the requests it gets
    and answers GET /api/state with the given body."""

    def __init__(self, state_body: bytes):
        self.state_body = state_body
        self.requests = []
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((raw_http.HOST, raw_http.PORT))
        self.listener.listen(16)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                data = b""
                while b"\r\n\r\n" not in data:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                head, _, body = data.partition(b"\r\n\r\n")
                lines = head.decode("latin-1").split("\r\n")
                headers = dict(line.split(": ", 1) for line in lines[1:] if ": " in line)
                length = int(headers.get("Content-Length", "0"))
                while len(body) < length:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    body += chunk
                self.requests.append((lines[0], headers, body))
                if lines[0].startswith("GET /api/state "):
                    connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n"
                                       + self.state_body)
                else:
                    connection.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\n{}")

    def close(self):
        # Wakes the blocked accept(); a plain close would leave the port listening.
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        self.thread.join()


@pytest.fixture
def fake_peer(request):
    peer = FakePeer(getattr(request, "param", b'{"collector": "2.2.0"}'))
    yield peer
    peer.close()


def test_second_start_hands_off_and_asks_for_a_scan(program, fake_peer):
    result = program.run()
    assert result.returncode == 0
    assert [line for line, _, _ in fake_peer.requests] == [
        "GET /api/state HTTP/1.1", "POST /api/scan HTTP/1.1"]
    _, probe_headers, _ = fake_peer.requests[0]
    assert probe_headers["Host"] == "127.0.0.1:8765"
    assert "Origin" not in probe_headers
    _, scan_headers, scan_body = fake_peer.requests[1]
    assert scan_headers["Host"] == "127.0.0.1:8765"
    assert scan_headers["Origin"] == "http://127.0.0.1:8765"
    assert scan_headers["Content-Type"] == "application/json"
    assert scan_headers["Content-Length"] == "2"
    assert scan_body == b"{}"
    # Nothing was prepared for a start of its own.
    assert not (program.folder / "리플레이_보관").exists()


def test_hand_off_without_auto_asks_for_no_scan(program, fake_peer):
    assert program.run("--no-auto").returncode == 0
    assert [line for line, _, _ in fake_peer.requests] == ["GET /api/state HTTP/1.1"]


@pytest.mark.parametrize("fake_peer", [b'{"collector": ""}', b"<html>busy</html>", b"[]"],
                         indirect=True)
def test_port_held_by_something_else_ends_with_status_1(program, fake_peer):
    assert program.run().returncode == 1
    assert len(fake_peer.requests) == 1


def test_damaged_index_does_not_hand_off(program, fake_peer):
    index = program.folder / "리플레이_보관" / "collector_index.json"
    write_json(index, {"matches": None})
    assert program.run().returncode == 1
    assert fake_peer.requests == []
