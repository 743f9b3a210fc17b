"""Collection runs from pasted links against a fake Bridge over HTTPS: the
main path end to end, a stop during the downloads, the busy refusals and the
rules of the /api/collect body."""
import hashlib
import json

import pytest

import raw_http
from fake_bridge import (BRIDGE_HOST, REAL_MATCH_FILE, REAL_MATCH_ID, player_count,
                         replay_response)
from run_helpers import KEPT, accepted, wait_for_end

BUSY = "이미 수집 중입니다. 완료하거나 중지한 뒤 다시 시작하세요."
NO_COLLECTOR = ("수집자·티어 정보가 없습니다. 확장 기능 업데이트 후 Bridge 목록 수집을 이용하면 "
                "자동 보관됩니다.")
BAD_LINK = "경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요."
BAD_COUNT = "경기 링크를 1~50개 입력하세요."
BAD_TEXT = "수집자·티어 정보 형식을 확인하세요."
ENTRY_KEYS = ["match_id", "file", "map_id", "players", "map_name", "saved_at", "sha256"]
RECORD_KEYS = ["nickname", "provider", "profile_hash", "identity_source", "match_id",
               "collected_at", "last_collected_at", "rank_source", "rank_status", "rank_before",
               "rank_after", "rp_before", "rp_after", "rp_change", "start_time", "map_id",
               "game_mode", "placement_match", "final_placement_match"]


def link(match_id):
    return f"https://{BRIDGE_HOST}/ko/replay/{match_id}"


def collect(links, **members):
    body = {"links": links, **members}
    return raw_http.page_post("/api/collect", json.dumps(body, ensure_ascii=False).encode())


def error(reply):
    assert reply.status == 400, reply.raw
    return reply.json()["error"]


def stem(match_id):
    return "replay_" + hashlib.sha256(match_id.encode()).hexdigest()[:20]


def read_json_file(path, line_end):
    data = path.read_bytes()
    assert not data.endswith(b"\n")
    assert not data.startswith(b"\xef\xbb\xbf")
    if line_end == b"\r\n":
        assert b"\n" not in data.replace(b"\r\n", b"")
    else:
        assert b"\r" not in data
    return json.loads(data)


def test_links_with_a_nickname_then_a_duplicate(collector, bridge):
    real = REAL_MATCH_FILE.read_bytes()
    bridge.serve(REAL_MATCH_ID, real)
    missing = "match.e2e.missing"  # Bridge answers 404
    assert accepted(collect(f"{link(REAL_MATCH_ID)}\n{link(missing)}", nickname="  보관자 "))

    state = wait_for_end(collector)
    name = stem(REAL_MATCH_ID)
    assert state["logs"] == [
        "수집자 보관자 · 경기 통계 0개 보관 · 조회되지 않은 티어는 미확인",
        f"다운로드 중 · {REAL_MATCH_ID}",
        f"보관 완료 · 미라마 · 원본 {player_count(real)}명 · {name}.json",
        f"다운로드 중 · {missing}",
        f"실패 · {missing} · HTTP 404 · Bridge에서 경기 조회가 가능한지 확인하세요.",
        "수집 완료 · 신규 1 · 중복 0 · 실패 1" + KEPT,
    ]
    assert (state["phase"], state["completed"], state["total"], state["stored"]) == ("partial", 2, 2, 1)
    assert list(state["last_result"].items()) == [
        ("new", 1), ("duplicates", 0), ("failed", 1), ("profiles", 0), ("detected_accounts", []),
        ("matches", 2), ("match_ids", [REAL_MATCH_ID, missing])]
    assert bridge.requested() == [REAL_MATCH_ID, missing]
    assert dict(bridge.requests[0][1])["User-Agent"] == "Vantrel-Replay-Collector/2.2.0"

    archive = collector.folder / "리플레이_보관"
    assert (archive / f"{name}.json").read_bytes() == real
    index = read_json_file(archive / "collector_index.json", b"\r\n")
    assert list(index) == ["version", "matches"] and list(index["matches"]) == [REAL_MATCH_ID]
    entry = index["matches"][REAL_MATCH_ID]
    assert list(entry) == ENTRY_KEYS + ["collectors", "metadata_file", "upload_file"]
    assert (entry["file"], entry["map_id"], entry["map_name"]) == (f"{name}.json", "Desert_Main", "미라마")
    assert entry["sha256"] == hashlib.sha256(real).hexdigest()
    assert state["files"] == [entry]

    records = read_json_file(archive / "collector_records.json", b"\n")["records"]
    assert [r["match_id"] for r in records.values()] == [REAL_MATCH_ID, missing]
    for record in records.values():
        assert list(record) == RECORD_KEYS
        assert (record["nickname"], record["provider"], record["profile_hash"],
                record["identity_source"], record["rank_status"]) == (
            "보관자", "unknown", None, "manual", "unavailable")
    assert entry["collectors"] == [records[k] for k in records if records[k]["match_id"] == REAL_MATCH_ID]
    history = (archive / "collector_history.csv").read_bytes()
    assert history.startswith(b"\xef\xbb\xbfnickname,provider,match_id,rank_status,")
    assert history.count(b"\r\n") == 3 and "보관자,unknown,".encode() in history

    metadata = read_json_file(archive / entry["metadata_file"], b"\r\n")
    assert metadata == {"collectorSchema": 1, "matchId": REAL_MATCH_ID, "collectors": entry["collectors"]}
    upload = read_json_file(archive / entry["upload_file"], b"\r\n")
    response = json.loads(real)
    assert list(upload) == list(response) + ["collectorSchema", "collectorMetadata"]
    assert all(upload[key] == value for key, value in response.items())
    assert upload["collectorMetadata"] == [
        {k: v for k, v in r.items() if k != "profile_hash"} for r in entry["collectors"]]
    for route, file in (("/exports/collector_history.csv", "collector_history.csv"),
                        ("/exports/collector_records.json", "collector_records.json")):
        served = raw_http.get(route)
        assert served.status == 200 and served.body == (archive / file).read_bytes()

    # Again, without a nickname: the archived match is a duplicate and is not
    # fetched; a new one is archived without exports.
    small = "match.e2e.small"
    bridge.serve(small, replay_response(small, players=3, map_id="Tiger_Main"))
    assert accepted(collect(f"{REAL_MATCH_ID}, {link(small)}"))
    state = wait_for_end(collector)
    assert state["logs"][6:] == [
        NO_COLLECTOR,
        f"다운로드 중 · {REAL_MATCH_ID}",
        f"중복 건너뜀 · {REAL_MATCH_ID}",
        f"다운로드 중 · {small}",
        f"보관 완료 · 태이고 · 원본 3명 · {stem(small)}.json",
        "수집 완료 · 신규 1 · 중복 1 · 실패 0" + KEPT,
    ]
    assert state["phase"] == "done"
    assert bridge.requested() == [REAL_MATCH_ID, missing, small]
    index = read_json_file(archive / "collector_index.json", b"\r\n")
    assert list(index["matches"]) == [REAL_MATCH_ID, small]
    assert list(index["matches"][small]) == ENTRY_KEYS
    assert not (archive / f"{stem(small)}.upload.json").exists()
    assert (archive / f"{name}.json").read_bytes() == real


def test_stop_during_downloads_and_busy_refusals(collector, bridge):
    first, second = "match.e2e.first", "match.e2e.second"
    held = bridge.serve(first, replay_response(first), held=True)
    bridge.serve(second, replay_response(second))
    assert accepted(collect(f"{first} {second}"))
    assert held.arrived.wait(10)

    assert error(collect("match.e2e.other")) == BUSY
    assert error(raw_http.page_post("/api/discover")) == BUSY
    assert error(raw_http.page_post("/api/scan")) == BUSY
    assert error(raw_http.request("POST", "/api/scan", body=b"{}")) == BUSY
    # Links and nickname are judged before the busy test.
    assert error(collect(["match.e2e.other"])) == BAD_LINK
    assert error(collect("match.e2e.other", nickname=5)) == BAD_TEXT

    assert accepted(raw_http.page_post("/api/stop"))
    held.released.set()
    state = wait_for_end(collector)
    assert state["phase"] == "cancelled"
    assert state["message"] == "중지됨 · 신규 1 · 중복 0 · 실패 0" + KEPT
    assert state["stored"] == 1 and state["completed"] == 1
    assert state["last_result"]["match_ids"] == [first, second]
    assert bridge.requested() == [first]

    # Once the run has ended a new one starts.
    assert accepted(collect(second))
    assert wait_for_end(collector)["phase"] == "done"
    assert bridge.requested() == [first, second]


@pytest.mark.parametrize("body, message", [
    ({}, BAD_COUNT),
    ({"links": ""}, BAD_COUNT),
    ({"links": ["match.e2e.a"]}, BAD_LINK),
    ({"links": 5}, BAD_LINK),
    ({"links": None}, BAD_LINK),
    ({"links": "match.e2e.a", "nickname": "가" * 65}, BAD_TEXT),
])
def test_collect_body_refusals_change_nothing(collector, body, message):
    before = collector.state()
    reply = raw_http.page_post("/api/collect", json.dumps(body).encode())
    assert error(reply) == message
    assert collector.state() == before


def test_stop_without_a_run(collector):
    assert accepted(raw_http.page_post("/api/stop"))
    state = collector.state()
    assert (state["phase"], state["busy"], state["waiting"]) == ("ready", False, False)
