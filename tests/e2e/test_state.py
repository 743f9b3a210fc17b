"""GET /api/state of a fresh and of a loaded archive, and where the archive
folder comes from."""
import json

from collector_process import write_json

STATE_KEYS = ["upload", "phase", "completed", "total", "stored", "extension_folder", "collector", "busy",
              "waiting", "message", "logs", "folder", "files", "collector_records",
              "metadata_records", "profiles", "known_accounts", "detected_accounts",
              "scan_seconds_left", "last_result"]


def test_fresh_archive(collector):
    state = collector.state()
    assert list(state) == STATE_KEYS
    program = collector.folder
    assert state == {
        "upload": {"enabled": False, "phase": "disabled", "pending": 0},
        "phase": "ready", "completed": 0, "total": 0, "stored": 0,
        "extension_folder": str(program / "bridge_companion_extension"),
        "collector": "2.2.0", "busy": False, "waiting": False,
        "message": "경기 링크를 넣거나 Bridge 경기 목록을 연결하세요.", "logs": [],
        "folder": str(program / "리플레이_보관"), "files": [], "collector_records": [],
        "metadata_records": 0, "profiles": 0, "known_accounts": [], "detected_accounts": [], "scan_seconds_left": 0, "last_result": None,
    }
    assert not (program / "리플레이_보관").exists()


def entry(number):
    match_id = f"match.test-{number}"
    return {"match_id": match_id, "file": f"{match_id}.json", "map_id": "Baltic_Main",
            "players": 90 + number, "map_name": "에란겔", "saved_at": "2024-03-05T07:08:09+00:00",
            "sha256": f"{number:064x}"}


def test_loaded_archive(program):
    entries = [entry(n) for n in (3, 1, 2)]
    index = {"version": 1, "matches": {e["match_id"]: e for e in entries}}
    index_path = program.folder / "리플레이_보관" / "collector_index.json"
    write_json(index_path, index)
    before = index_path.read_bytes()

    state = program.start().state()
    assert state["stored"] == 3
    assert state["files"] == list(reversed(entries))
    assert list(state["files"][0]) == list(entries[-1])  # keys as stored
    assert index_path.read_bytes() == before


def test_archive_folder_from_settings_file(program, tmp_path):
    write_json(program.folder / ".collector-settings.json", {"output": str(tmp_path / "보관 폴더")})
    state = program.start().state()
    assert state["folder"] == str(tmp_path / "보관 폴더")
    assert not (tmp_path / "보관 폴더").exists()


def test_output_option_is_taken_against_the_working_directory(program):
    (program.folder / ".collector-settings.json").write_text("{broken", encoding="utf-8")
    state = program.start("--output", "sub/../archive").state()
    assert state["folder"] == str(program.folder / "archive")


def test_snapshot_is_compact_utf8(collector):
    import raw_http
    body = raw_http.get("/api/state").body
    assert json.loads(body) == collector.state()
    assert b'"phase": "ready", "completed": 0' in body
