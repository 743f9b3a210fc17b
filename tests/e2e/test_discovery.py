"""Discovery and multi-account scan driven the way the companion extension
drives them: the nonce from /collector-status, hand-overs to /matches with
profile and rank items, the refusals, a stop during the wait, and the scan at
start-up."""
import json

import raw_http
from collector_process import CollectorProcess, write_json
from fake_bridge import replay_response
from run_helpers import KEPT, accepted, wait_for_end, wait_for_log

EXTENSION = raw_http.EXTENSION_ORIGIN
NOT_PENDING = {"error": "대기 중인 요청이 아닙니다."}
SCAN_WAITING = "열린 Bridge 경기 목록을 확인하는 중입니다. 로그인된 계정을 차례로 받습니다."
DISCOVERY_WAITING = "Bridge 연결 대기 · 로그인된 최근 경기 목록을 열어주세요."


def collector_status(origin=EXTENSION):
    return raw_http.get("/collector-status", headers=[("Origin", origin)])


def pending_nonce():
    reply = collector_status()
    assert reply.status == 200
    return reply.json()["nonce"]


def hand_over(nonce, match_ids, collector=None, rank_matches=None, origin=EXTENSION):
    body = {"match_ids": match_ids}
    if collector is not None:
        body["collector"] = collector
    if rank_matches is not None:
        body["rank_matches"] = rank_matches
    return raw_http.request("POST", f"/matches?nonce={nonce}",
                            headers=[("Origin", origin), ("Content-Type", "application/json")],
                            body=json.dumps(body, ensure_ascii=False).encode())


def refused(reply):
    return (reply.status, reply.json()) == (403, NOT_PENDING)


def profile(nickname, digit):
    return {"nickname": nickname, "provider": "steam", "profile_hash": digit * 64}


def rank_item(match_id, points_after):
    return {"matchId": match_id, "startTime": "2024-03-05T07:08:09.5Z", "map": "Desert_Main",
            "partyType": "squad", "leagueType": "competitive",
            "rankBeforeMatch": {"tier": "Gold", "subTier": 2},
            "rankAfterMatch": {"tier": "Gold", "subTier": "1"},
            "rankPointsBeforeMatch": 1500, "rankPointsAfterMatch": points_after,
            "wasRankPointPlacementMatch": False, "credentials": "never stored"}


def ids(prefix, count, first=1):
    return [f"match.{prefix}-{n}" for n in range(first, first + count)]


def test_collector_status_without_a_wait(collector):
    reply = collector_status()
    assert reply.status == 200
    assert reply.body == b'{"collector": "2.2.0", "metadata_schema": 1, "nonce": null}'
    assert collector_status("").json()["nonce"] is None
    assert collector_status("https://example.com").json() == {"error": "확장 기능에서 연결하세요."}
    assert refused(hand_over("", ["match.e2e.a"]))


def test_discovery_takes_one_hand_over_and_downloads(collector, bridge):
    matches = ["match.e2e.d1", "match.e2e.d2"]
    for match_id in matches:
        bridge.serve(match_id, replay_response(match_id))
    assert accepted(raw_http.page_post("/api/discover"))
    state = collector.state()
    assert (state["phase"], state["waiting"], state["busy"]) == ("connecting", True, True)
    wait_for_log(collector, DISCOVERY_WAITING)
    assert 178 <= state["scan_seconds_left"] <= 180
    nonce = pending_nonce()
    assert len(nonce) == 48 and set(nonce) <= set("0123456789abcdef")

    assert refused(hand_over("0" * 48, matches))
    assert refused(hand_over(nonce, []))
    assert refused(hand_over(nonce, ["match.e2e.d1"] * 51))
    # A refused profile leaves the wait pending for a corrected hand-over.
    bad = hand_over(nonce, matches, {"nickname": "하나", "provider": "Steam", "profile_hash": "a" * 64})
    assert (bad.status, bad.json()) == (400, {"error": "Bridge 수집자 식별 정보를 확인하세요."})
    assert pending_nonce() == nonce

    assert accepted(hand_over(nonce, matches + matches[:1], profile("  하나 ", "a"),
                              [rank_item(matches[0], 1525)]))
    assert refused(hand_over(nonce, ["match.e2e.d3"], profile("하나", "a")))
    assert pending_nonce() is None

    state = wait_for_end(collector)
    assert state["phase"] == "done"
    assert state["logs"][:2] == [DISCOVERY_WAITING,
                                 "수집자 하나 · 경기 통계 1개 보관 · 조회되지 않은 티어는 미확인"]
    assert state["logs"][-1] == "수집 완료 · 신규 2 · 중복 0 · 실패 0" + KEPT
    assert state["last_result"]["match_ids"] == matches
    assert bridge.requested() == matches
    by_match = {r["match_id"]: r for r in state["collector_records"]}
    assert (by_match[matches[0]]["rank_status"], by_match[matches[0]]["rp_change"]) == ("recorded", 25)
    assert by_match[matches[1]]["rank_status"] == "unavailable"
    assert by_match[matches[0]]["provider"] == "steam"
    assert state["known_accounts"] == ["하나"]

    archive = collector.folder / "리플레이_보관"
    entry = state["files"][-1]
    assert entry["match_id"] == matches[0]
    upload = json.loads((archive / entry["upload_file"]).read_bytes())
    assert upload["collectorMetadata"][0]["rank_after"] == {"tier": "Gold", "subTier": "1"}
    assert "profile_hash" not in upload["collectorMetadata"][0]
    assert b"never stored" not in (archive / "collector_records.json").read_bytes()


def test_scan_from_the_extension_gathers_accounts(collector):
    assert accepted(raw_http.request("POST", "/api/scan", body=b"{}"))
    state = collector.state()
    assert (state["phase"], state["waiting"]) == ("connecting", True)
    assert 73 <= state["scan_seconds_left"] <= 75
    wait_for_log(collector, SCAN_WAITING)
    nonce = pending_nonce()

    assert accepted(hand_over(nonce, ids("a", 3), profile("하나", "a"), [rank_item("match.a-1", 1510)]))
    assert accepted(hand_over(nonce, ids("b", 2), profile("둘", "b"), []))
    assert accepted(hand_over(nonce, ids("a", 2, first=3), profile("하나", "a")))
    assert accepted(hand_over(nonce, ids("a", 1), profile("하나", "a")))
    assert accepted(hand_over(nonce, ["match.l-1"], None))
    assert accepted(hand_over(nonce, ["match.l-1"], None))
    assert accepted(hand_over(nonce, ["match.l-2"], None))
    # The nonce stays for the next account.
    assert pending_nonce() == nonce

    # One account may gather 100 match IDs, not more.
    assert accepted(hand_over(nonce, ids("c", 50), profile("셋", "c")))
    assert accepted(hand_over(nonce, ids("c", 50, first=51), profile("셋", "c")))
    before = collector.state()
    assert refused(hand_over(nonce, ids("c", 1, first=101), profile("셋", "c")))
    after = collector.state()
    assert after["detected_accounts"] == before["detected_accounts"]
    assert after["logs"] == before["logs"]

    # At most ten accounts.
    for digit in "12345":
        assert accepted(hand_over(nonce, [f"match.n{digit}-1"], profile(f"계정{digit}", digit)))
    assert refused(hand_over(nonce, ["match.z-1"], profile("열하나", "9")))
    assert refused(hand_over(nonce, ["match.z-2"], None))

    state = collector.state()
    assert state["logs"][:8] == [
        SCAN_WAITING, "계정 감지 · 하나 · 3경기", "계정 감지 · 둘 · 2경기", "계정 목록 갱신 · 하나 · 4경기",
        "계정 감지 · 이름 미확인 · 1경기", "계정 감지 · 이름 미확인 · 1경기", "계정 감지 · 셋 · 50경기",
        "계정 목록 갱신 · 셋 · 100경기"]
    accounts = [{"nickname": "하나", "matches": 4}, {"nickname": "둘", "matches": 2},
                {"nickname": "이름 미확인", "matches": 1}, {"nickname": "이름 미확인", "matches": 1},
                {"nickname": "셋", "matches": 100}] + [
                   {"nickname": f"계정{d}", "matches": 1} for d in "12345"]
    assert state["detected_accounts"] == accounts
    assert (state["profiles"], state["phase"]) == (10, "connecting")

    # A stop ends the window early; a stopped scan records and downloads nothing.
    assert accepted(raw_http.page_post("/api/stop"))
    state = wait_for_end(collector)
    assert state["phase"] == "cancelled"
    assert state["message"] == "중지됨 · 신규 0 · 중복 0 · 실패 0" + KEPT
    result = state["last_result"]
    assert (result["profiles"], result["detected_accounts"], result["matches"]) == (10, accounts, 113)
    assert state["metadata_records"] == 0
    assert refused(hand_over(nonce, ["match.q-1"]))


def test_stop_during_a_discovery_with_nothing_handed_over(collector):
    assert accepted(raw_http.page_post("/api/discover"))
    wait_for_log(collector, DISCOVERY_WAITING)
    assert accepted(raw_http.page_post("/api/stop"))
    state = wait_for_end(collector)
    assert state["phase"] == "cancelled"
    assert state["logs"] == [DISCOVERY_WAITING, "중지됨 · 신규 0 · 중복 0 · 실패 0" + KEPT]
    assert state["last_result"] == {"new": 0, "duplicates": 0, "failed": 0, "profiles": 0,
                                    "detected_accounts": [], "matches": 0, "match_ids": []}
    assert (state["waiting"], state["scan_seconds_left"]) == (False, 0)
    assert pending_nonce() is None


def archived_entry():
    match_id = "match.e2e.kept"
    return {"version": 2, "matches": {match_id: {
        "match_id": match_id, "file": "replay_0.json", "map_id": "Baltic_Main", "players": 2,
        "map_name": "에란겔", "saved_at": "2024-03-05T07:08:09+00:00", "sha256": "0" * 64}}}


def test_scan_at_start_up_only_with_archived_matches(program, collector_executable, tmp_path):
    write_json(program.folder / "리플레이_보관" / "collector_index.json", archived_entry())
    # Started before the first request is served.
    state = program.start().state()
    assert (state["phase"], state["waiting"]) == ("connecting", True)
    wait_for_log(program, SCAN_WAITING)
    assert program.state()["logs"] == [SCAN_WAITING]
    assert program.exit() == 0

    state = program.start("--no-auto").state()
    assert (state["phase"], state["waiting"]) == ("ready", False)
    assert program.exit() == 0

    empty = CollectorProcess(collector_executable, tmp_path / "empty")
    try:
        assert empty.start().state()["phase"] == "ready"
        # A second start hands over to the running collector and asks for a scan.
        assert CollectorProcess(collector_executable, tmp_path / "second").run("--no-open").returncode == 0
        assert empty.state()["phase"] == "connecting"
    finally:
        empty.kill()
