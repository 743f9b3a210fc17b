"""The match map of an archived match on the collector (GET /api/match-map):
the real match archived through the fake Bridge and drawn by the same code as
the analysis tool's --svg, the refusals as error replies, and the page's
"착지 지도" in the browser."""
import json
import shutil
import xml.etree.ElementTree as ET
from urllib.parse import quote

import pytest

import raw_http
from fake_bridge import REAL_MATCH_FILE, REAL_MATCH_ID, REPLAY_DATA
from landings_replays import LOCAL_OUTPUTS, run_tool
from run_helpers import accepted, wait_for_end
from test_http_server import FIXED_HEADERS, assert_error
from ui_browser import ARTIFACTS, run_scenario

SVG = "{http://www.w3.org/2000/svg}"
SVG_TYPE = "image/svg+xml; charset=utf-8"
# A variant of the real match that passes the collector's proof but whose
# analysis fails: a landing off the map.
OFF_MAP_ID = f"{REAL_MATCH_ID}.positions-only"
OFF_MAP = "착지 지도를 그릴 수 없습니다: KraKotaa: 지도 밖 착지 좌표 (1064104, -119577)"
NOT_ARCHIVED = "보관된 경기를 선택하세요."
RAW_CHANGED = "원본 파일을 확인하지 못했습니다."
RAW_MISSING = "보관 폴더에 이 경기의 원본 파일이 없습니다."


def archive_real_matches(collector, bridge):
    """The collector with the real match and its off-map variant archived
    through the fake Bridge; returns the archive index's entries."""
    bridge.serve(REAL_MATCH_ID, REAL_MATCH_FILE.read_bytes())
    bridge.serve(OFF_MAP_ID, (REPLAY_DATA / f"{OFF_MAP_ID}.json").read_bytes())
    body = {"links": f"{REAL_MATCH_ID}\n{OFF_MAP_ID}", "nickname": ""}
    assert accepted(raw_http.page_post("/api/collect", json.dumps(body).encode()))
    state = wait_for_end(collector)
    assert state["last_result"]["new"] == 2, state["logs"]
    index = collector.folder / "리플레이_보관" / "collector_index.json"
    return json.loads(index.read_text(encoding="utf-8"))["matches"]


@pytest.fixture
def archived(collector, bridge):
    return archive_real_matches(collector, bridge)


def match_map(match_id, **kwargs):
    return raw_http.get(f"/api/match-map?match_id={quote(match_id, safe='')}", **kwargs)


def test_the_map_of_an_archived_match_is_the_tools_picture(archived, tool, tmp_path):
    reply = match_map(REAL_MATCH_ID)
    assert reply.status_line == "HTTP/1.0 200 OK"
    assert reply.headers[2:] == [("Content-Type", SVG_TYPE)] + FIXED_HEADERS

    root = ET.fromstring(reply.body)
    assert root.tag == f"{SVG}svg"
    marks = [c for c in root.iter(f"{SVG}circle") if c.get("class", "").startswith("landing ")]
    assert len(marks) == 95
    assert all(m.find(f"{SVG}title") is not None for m in marks), "every mark has its hover title"
    assert f"경기 {REAL_MATCH_ID}" in [t.text for t in root.iter(f"{SVG}text")]

    # The same code as the tool's: the tool's picture of the raw file, byte for byte.
    shutil.copy(REAL_MATCH_FILE, tmp_path / REAL_MATCH_FILE.name)
    status, _, err = run_tool(tool, [REAL_MATCH_FILE.name, "--svg", "map.svg"] + LOCAL_OUTPUTS, cwd=tmp_path)
    assert (status, err) == (0, "")
    assert reply.body == (tmp_path / "map.svg").read_bytes()


def change_file(archive, entry, change):
    path = archive / entry["file"]
    if change == "delete":
        path.unlink()
    else:
        path.write_bytes(path.read_bytes() + b" ")


@pytest.mark.parametrize("match_id, change, message", [
    ("match.not-archived", None, NOT_ARCHIVED),
    ("", None, NOT_ARCHIVED),
    ("../collector_index.json", None, NOT_ARCHIVED),
    (f"{REAL_MATCH_ID}/../{REAL_MATCH_ID}", None, NOT_ARCHIVED),
    (REAL_MATCH_ID, "append", RAW_CHANGED),
    (REAL_MATCH_ID, "delete", RAW_MISSING),
    (OFF_MAP_ID, None, OFF_MAP),
], ids=["unknown", "empty", "a path", "an ID with a path", "changed", "deleted", "cannot be analysed"])
def test_refusals_are_korean_error_replies(archived, collector, match_id, change, message):
    if change:
        change_file(collector.folder / "리플레이_보관", archived[match_id], change)
    assert_error(match_map(match_id), 400, message)


def test_only_the_current_archive_and_the_right_host(archived, tmp_path):
    assert_error(match_map(REAL_MATCH_ID, host="localhost:8765"), 403, "잘못된 호스트")
    reply = raw_http.page_post("/api/output", json.dumps({"path": str(tmp_path / "other")}).encode())
    assert accepted(reply)
    assert_error(match_map(REAL_MATCH_ID), 400, NOT_ARCHIVED)


def test_page_shows_the_map_of_an_archived_match(archived):
    run_scenario("match_map", raw_http.PAGE_ORIGIN, {
        "id": REAL_MATCH_ID, "marks": 95, "offMapId": OFF_MAP_ID, "offMap": OFF_MAP,
    }, artifacts=ARTIFACTS / "collector")
