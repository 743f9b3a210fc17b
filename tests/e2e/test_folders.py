"""The folder browser, the change of archive folder and opening folders in the
file manager, through the page routes."""
import json
import os
import pathlib
import time

import pytest

import raw_http
from collector_process import folder_snapshot, write_json

ENTER_PATH = "폴더 경로를 입력하세요."
NOT_A_FOLDER = "존재하는 폴더 경로를 입력하세요. 새 폴더는 저장 경로 칸에서 만들 수 있습니다."
CHOOSE_FOLDER = "저장할 폴더를 선택하세요."
CHANGED = "저장 폴더를 변경했습니다. 이전 보관 파일은 원래 폴더에 남습니다."
NO_EXTENSION = "연결 확장 폴더가 없습니다. ZIP 전체를 압축 해제한 뒤 다시 실행하세요."


def post(path, value=None):
    body = {} if value is None else value
    return raw_http.page_post(path, json.dumps(body, ensure_ascii=False).encode("utf-8"))


def assert_refused(reply, message):
    assert (reply.status, reply.json()) == (400, {"error": message})


def settings_bytes(folder: pathlib.Path) -> bytes:
    # Indented by 2, CR LF line ends, no final line end, non-ASCII as is.
    return ('{\r\n  "version": 1,\r\n  "output": %s\r\n}'
            % json.dumps(str(folder), ensure_ascii=False)).encode("utf-8")


# --- folder browser ----------------------------------------------------------------

def test_listing_keeps_the_first_300_folders_in_case_folded_order(collector, tmp_path):
    browse = tmp_path / "browse"
    names = [f"{'Ab' if n % 2 else 'aB'}{n:03d}" for n in range(301)] + ["Straße"]
    for name in names + [".git", ".Hidden"]:
        (browse / name).mkdir(parents=True)
    (browse / "file.txt").write_text("x")

    reply = post("/api/directories", {"path": str(browse)})
    assert reply.status == 200
    listing = reply.json()
    assert list(listing) == ["path", "parent", "folders"]
    assert listing["path"] == str(browse)
    assert listing["parent"] == str(tmp_path)
    expected = sorted(names, key=str.casefold)[:300]
    assert listing["folders"] == [{"name": n, "path": str(browse / n)} for n in expected]


def test_listing_without_a_path_shows_the_archive_folder(collector):
    archive = collector.folder / "리플레이_보관"
    (archive / "하위").mkdir(parents=True)
    for body in ({}, {"path": None}, {"path": ""}, {"path": 0}, {"path": []}):
        reply = post("/api/directories", body)
        assert reply.status == 200, body
        assert reply.json()["folders"] == [{"name": "하위", "path": str(archive / "하위")}]


@pytest.mark.parametrize("value, message", [
    ("   ", ENTER_PATH),
    (5, ENTER_PATH),
    ("/no/such/folder", NOT_A_FOLDER),
])
def test_listing_refusals(collector, value, message):
    assert_refused(post("/api/directories", {"path": value}), message)


def test_listing_of_a_file(collector, tmp_path):
    (tmp_path / "a.txt").write_text("x")
    assert_refused(post("/api/directories", {"path": str(tmp_path / "a.txt")}), NOT_A_FOLDER)


# --- change of archive folder ------------------------------------------------------

def test_change_of_folder_is_remembered_and_moves_nothing(program, tmp_path):
    old = program.folder / "리플레이_보관"
    write_json(old / "collector_index.json", {"version": 2, "matches": {}})
    (old / "replay_0.json").write_bytes(b"kept")
    before = folder_snapshot(old)
    program.start("--no-auto")

    new = tmp_path / "새 보관" / "안쪽"
    reply = post("/api/output", {"path": str(new)})
    assert (reply.status, reply.json()) == (200, {"ok": True})

    assert new.is_dir()
    assert (program.folder / ".collector-settings.json").read_bytes() == settings_bytes(new)
    assert not (program.folder / ".collector-settings.json.tmp").exists()
    assert folder_snapshot(old) == before
    state = program.state()
    assert (state["folder"], state["stored"], state["message"]) == (str(new), 0, CHANGED)

    # The next start finds the new folder through the settings file.
    assert program.exit() == 0
    assert program.start("--no-auto").state()["folder"] == str(new)


def test_change_with_output_option_is_not_remembered(program, tmp_path):
    program.start("--no-auto", "--output", str(tmp_path / "given"))
    assert post("/api/output", {"path": str(tmp_path / "chosen")}).status == 200
    assert program.state()["folder"] == str(tmp_path / "chosen")
    assert not (program.folder / ".collector-settings.json").exists()


def test_change_to_a_home_relative_folder(program, tmp_path, monkeypatch):
    monkeypatch.setenv("HOME", str(tmp_path / "home"))
    program.start("--no-auto")
    assert post("/api/output", {"path": "~/보관"}).status == 200
    assert program.state()["folder"] == str(tmp_path / "home" / "보관")


@pytest.mark.parametrize("body", [{}, {"path": None}, {"path": " "}, {"path": 3}])
def test_change_refuses_a_missing_or_blank_path(collector, body):
    assert_refused(post("/api/output", body), CHOOSE_FOLDER)
    assert not (collector.folder / ".collector-settings.json").exists()


def test_change_to_a_file_fails_and_changes_nothing(collector, tmp_path):
    (tmp_path / "a-file").write_text("x")
    before = collector.state()["folder"]
    reply = post("/api/output", {"path": str(tmp_path / "a-file")})
    assert reply.status == 400
    assert collector.state()["folder"] == before
    assert not (collector.folder / ".collector-settings.json").exists()


def test_change_to_a_folder_with_damaged_records_keeps_the_old_one(collector, tmp_path):
    bad = tmp_path / "bad"
    write_json(bad / "collector_records.json", {"version": 1, "records": []})
    before = collector.state()["folder"]
    assert post("/api/output", {"path": str(bad)}).status == 400
    assert collector.state()["folder"] == before


# --- opening folders ---------------------------------------------------------------

@pytest.fixture
def opener(tmp_path, monkeypatch):
    """A stand-in xdg-open first on the PATH that records its arguments, one
    per line, in a file named after its process."""
    bin_dir = tmp_path / "bin"
    record_dir = tmp_path / "opened"
    bin_dir.mkdir()
    record_dir.mkdir()
    script = bin_dir / "xdg-open"
    script.write_text('#!/bin/sh\nprintf "%%s\\n" "$#" "$@" > "%s/$$.tmp" && mv "%s/$$.tmp" "%s/$$"\n'
                      % (record_dir, record_dir, record_dir))
    script.chmod(0o755)
    monkeypatch.setenv("PATH", f"{bin_dir}:{os.environ['PATH']}")

    def calls(count=1):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            found = sorted(record_dir.iterdir())
            if len(found) >= count:
                return [p.read_text(encoding="utf-8").splitlines() for p in found]
            time.sleep(0.02)
        raise AssertionError("the opener was not started")
    return calls


def test_open_archive_folder_creates_it_and_hands_the_path_over_whole(program, opener, tmp_path):
    archive = tmp_path / "a folder; with $(odd) 'names'"
    program.start("--no-auto", "--output", str(archive))
    reply = post("/api/folder")
    assert (reply.status, reply.json()) == (200, {"ok": True})
    assert archive.is_dir()
    assert opener() == [["1", str(archive)]]


def test_open_extension_folder_needs_its_manifest(program, opener):
    program.start("--no-auto")
    extension = program.folder / "bridge_companion_extension"
    assert_refused(post("/api/extension-folder"), NO_EXTENSION)
    (extension / "manifest.json").mkdir(parents=True)
    assert_refused(post("/api/extension-folder"), NO_EXTENSION)

    (extension / "manifest.json").rmdir()
    (extension / "manifest.json").write_text("{}")
    assert post("/api/extension-folder").status == 200
    assert opener() == [["1", str(extension)]]


def test_without_a_file_manager_opener_the_page_is_told(program, tmp_path, monkeypatch):
    monkeypatch.setenv("PATH", str(tmp_path / "empty-bin"))
    program.start("--no-auto")
    reply = post("/api/folder")
    assert reply.status == 400
    assert "xdg-open" in reply.json()["error"]
    # The folder was created all the same.
    assert (program.folder / "리플레이_보관").is_dir()


def test_folder_routes_are_page_routes(collector):
    for path in ("/api/output", "/api/directories", "/api/folder", "/api/extension-folder"):
        reply = raw_http.page_post(path, origin=raw_http.EXTENSION_ORIGIN)
        assert reply.status == 403, path
