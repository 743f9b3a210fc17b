"""The collector tried as a hostile local program would: deeply nested JSON,
hundreds of idle connections, a process out of file descriptors, and a link
planted where it writes its settings. The page's requests are served
throughout, the process lives, and nothing outside its files is written."""
import json
import pathlib
import re
import resource
import socket
import time

import pytest

import raw_http
from collector_process import CollectorProcess

# Windows gives every thread 1 MiB of stack; glibc sizes new threads by the
# stack limit, so this shows on Linux what a Windows user would meet.
WINDOWS_STACK = 1 << 20
CLOCK_TICKS = 100  # of /proc/<pid>/stat, per second


@pytest.fixture
def small_stack_collector(collector_executable, tmp_path):
    process = CollectorProcess(collector_executable, tmp_path / "program",
                               launcher=["prlimit", f"--stack={WINDOWS_STACK}", "--"])
    yield process.start()
    process.kill()


def nested(depth, kind):
    opening, closing = {"arrays": ("[", "]"), "objects": ('{"k": ', "}")}[kind]
    return opening * depth + ("1" if kind == "objects" else "") + closing * depth


@pytest.mark.parametrize("kind", ["arrays", "objects"])
def test_nested_json_is_refused_and_the_process_lives(small_stack_collector, kind):
    # About 24 KB of nesting to the extension's route (no Origin needed) and
    # to a page route, and as deep as the body limit allows.
    for depth in (12_000, 14_000 if kind == "objects" else 49_000):
        body = nested(depth, kind).encode()
        for reply in (raw_http.request("POST", "/api/scan", body=body),
                      raw_http.page_post("/api/collect", body)):
            assert reply.status == 400
            assert reply.json() == {"error": "JSON nested deeper than 64 levels"}
    assert small_stack_collector.process.poll() is None
    assert small_stack_collector.state()["phase"] == "ready"
    # Nesting within the limit is read as before.
    reply = raw_http.page_post("/api/collect", json.dumps({"links": [[[]]]}).encode())
    assert reply.status == 400 and "경기 링크" in reply.json()["error"]


def test_six_hundred_idle_connections_do_not_delay_the_page(collector):
    idle = [socket.create_connection((raw_http.HOST, raw_http.PORT)) for _ in range(600)]
    try:
        start = time.monotonic()
        assert raw_http.get("/api/state").status == 200
        assert time.monotonic() - start < 2.0
    finally:
        for connection in idle:
            connection.close()
    assert raw_http.get("/api/state").status == 200


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime and stime


def test_out_of_descriptors_it_waits_quietly_and_recovers(collector):
    pid = collector.process.pid
    in_use = len(list(pathlib.Path(f"/proc/{pid}/fd").iterdir()))
    original = resource.prlimit(pid, resource.RLIMIT_NOFILE)
    # Room for a connection or two, then none.
    resource.prlimit(pid, resource.RLIMIT_NOFILE, (in_use + 4, original[1]))
    clients = [socket.create_connection((raw_http.HOST, raw_http.PORT)) for _ in range(20)]
    try:
        time.sleep(0.5)  # the loop meets the exhausted descriptors
        before = cpu_ticks(pid)
        time.sleep(2.0)
        assert cpu_ticks(pid) - before < 0.1 * 2.0 * CLOCK_TICKS
    finally:
        # The idle clients go away: their descriptors come back.
        for client in clients:
            client.close()
    deadline = time.monotonic() + 10.0
    while True:
        try:
            assert raw_http.get("/api/state").status == 200
            break
        except (OSError, AssertionError):
            assert time.monotonic() < deadline, "not served again"
            time.sleep(0.1)
    resource.prlimit(pid, resource.RLIMIT_NOFILE, original)
    assert collector.process.poll() is None


def test_settings_are_written_past_a_planted_link_and_synced_before_the_rename(
        collector_executable, tmp_path):
    program = tmp_path / "program"
    trace = tmp_path / "trace"
    process = CollectorProcess(collector_executable, program, launcher=[
        "strace", "-f", "-qq", "-e", "trace=openat,unlink,unlinkat,fsync,rename,renameat,renameat2", "-o", str(trace)])
    victim = tmp_path / "victim"
    victim.write_bytes(b"untouched")
    settings = program / ".collector-settings.json"
    (program / ".collector-settings.json.tmp").symlink_to(victim)
    process.start("--no-auto")
    try:
        reply = raw_http.page_post("/api/output", json.dumps({"path": str(tmp_path / "new")}).encode())
        assert (reply.status, reply.json()) == (200, {"ok": True})
        assert process.exit() == 0
    finally:
        process.kill()
    assert victim.read_bytes() == b"untouched"
    assert json.loads(settings.read_bytes())["output"] == str(tmp_path / "new")
    assert not (program / ".collector-settings.json.tmp").is_symlink()

    # The calls on the temporary file, in order: the link removed, the file
    # created exclusively without following links, its content synced, then
    # the rename, then the folder synced.
    calls = []
    descriptor = None
    for line in trace.read_text().splitlines():
        if ".collector-settings.json.tmp" in line and "openat(" in line:
            assert "O_EXCL" in line and "O_NOFOLLOW" in line, line
            descriptor = re.search(r"= (\d+)$", line).group(1)
            calls.append("create")
        elif ".collector-settings.json.tmp" in line and "unlink" in line:
            calls.append("unlink")
        elif descriptor and re.search(rf"fsync\({descriptor}\)", line):
            calls.append("fsync file")
            descriptor = None
        elif ".collector-settings.json.tmp" in line and "rename" in line:
            calls.append("rename")
        elif calls and calls[-1] == "rename" and "fsync(" in line:
            calls.append("fsync folder")
    assert calls == ["unlink", "create", "fsync file", "rename", "fsync folder"]
