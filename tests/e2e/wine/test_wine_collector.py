"""The collector's Windows executable under Wine: the self-check, serving on
127.0.0.1:8765 with its guards, the default archive folder, the hand-off to a
running instance and the exit."""
import time

import raw_http

REPORT = b'{"version": "2.2.0", "ok": true, "frozen": true}'


def test_self_check_of_the_single_file_executable(program):
    result = program.run("--self-check")
    assert result.returncode == 0
    # The C runtime writes text with Windows line ends.
    assert result.stdout == REPORT + b"\r\n"


def test_serves_guards_makes_its_folder_hands_off_and_exits(program):
    started = time.monotonic()
    collector = program.start("--no-auto")
    print(f"listening after {time.monotonic() - started:.1f} s")
    state = collector.state()
    assert list(state)[0] == "upload"
    assert (state["busy"], state["phase"]) == (False, "ready")
    archive = program.folder / "리플레이_보관"
    assert not archive.exists()

    wrong_host = raw_http.get("/api/state", host="localhost:8765")
    assert (wrong_host.status, wrong_host.json()) == (403, {"error": "잘못된 호스트"})
    foreign = raw_http.page_post("/api/folder", origin="https://example.com")
    assert (foreign.status, foreign.json()) == (403, {"error": "수집기 화면에서 실행하세요."})

    opened = raw_http.page_post("/api/folder")
    assert archive.is_dir()
    print("open folder:", opened.status, opened.body.decode())

    second = program.run("--no-open", "--no-auto", timeout=60)
    assert second.returncode == 0
    assert collector.state()["busy"] is False

    assert collector.exit() == 0
