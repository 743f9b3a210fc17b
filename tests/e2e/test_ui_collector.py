"""Browser scenarios of the collector page against the real collector on
127.0.0.1:8765 (inside the suite's private network namespace), with the fake
Bridge answering, failing or hanging as each scenario needs."""
import json

import raw_http
from collector_process import write_json
from fake_bridge import BRIDGE_HOST, replay_response
from ui_browser import ARTIFACTS, folder_tree, run_scenario

BASE = raw_http.PAGE_ORIGIN
SHOTS = ARTIFACTS / "collector"


def archived(number):
    match_id = f"match.ui-{number:03d}"
    return {"match_id": match_id, "file": f"replay_{number:020x}.json", "map_id": "Desert_Main",
            "players": 60 + number, "map_name": "미라마", "saved_at": f"2024-05-01T12:{number:02d}:00+00:00",
            "sha256": f"{number:064x}"}


def start_with_archive(program, count, scan_at_start=False):
    """Starts the collector on an archive index of `count` matches (their files are not needed here)."""
    entries = [archived(n) for n in range(1, count + 1)]
    write_json(program.folder / "리플레이_보관" / "collector_index.json",
               {"version": 2, "matches": {e["match_id"]: e for e in entries}})
    return program.start() if scan_at_start else program.start("--no-auto")


def test_page_loads_clean_and_fits(program):
    start_with_archive(program, 30)
    run_scenario("load", BASE, artifacts=SHOTS)


def record(nickname, provider, match_id, start, after, rp_before, rp_after):
    return {
        "nickname": nickname, "provider": provider,
        "profile_hash": None if provider == "unknown" else f"{len(nickname):064x}",
        "identity_source": "manual" if provider == "unknown" else "bridge_visible_profile",
        "match_id": match_id, "collected_at": "2024-05-03T00:00:00+00:00",
        "last_collected_at": "2024-05-03T00:00:00+00:00",
        "rank_source": "unavailable" if after is None else "bridge_authenticated_match_list",
        "rank_status": "unavailable" if after is None else "recorded",
        "rank_before": after, "rank_after": after, "rp_before": rp_before, "rp_after": rp_after,
        "rp_change": None if rp_before is None else rp_after - rp_before,
        "start_time": start, "map_id": None, "game_mode": None, "placement_match": None,
        "final_placement_match": None,
    }


def test_page_shows_the_archive_and_its_records(program):
    archive = program.folder / "리플레이_보관"
    records = [
        record("카카오짱", "kakao", "match.ui-001", "2024-05-01T21:00:00+09:00", {"tier": "Gold", "subTier": "1"}, 1500, 1525),
        record("스팀러", "steam", "match.ui-002", "2024-05-02T21:00:00+09:00", {"tier": "Platinum", "subTier": "5"}, 1600, 1580),
        record("수동입력", "unknown", "match.ui-003", None, None, None, None),
        record("카카오짱", "kakao", "match.ui-009", "2024-04-30T21:00:00+09:00", None, None, None),
    ]
    write_json(archive / "collector_records.json", {"version": 1, "records": {f"{n:064x}": r for n, r in enumerate(records)}})
    (archive / "collector_history.csv").write_bytes("\ufeffnickname,provider\r\n카카오짱,kakao\r\n".encode())
    start_with_archive(program, 3)
    run_scenario("archive", BASE, {
        "stored": "3개",
        "records": [
            ["match.ui-002", "2024. 05. 02. 오후 09:00", "스팀러", "플래티넘 5", "1,600", "1,580", "-20", "기록됨", "보관됨"],
            ["match.ui-001", "2024. 05. 01. 오후 09:00", "카카오짱", "골드 1", "1,500", "1,525", "+25", "기록됨", "보관됨"],
            ["match.ui-009", "2024. 04. 30. 오후 09:00", "카카오짱", "—", "—", "—", "—", "미확인", "보관 안 됨"],
            ["match.ui-003", "2024. 05. 03. 오전 09:00 수집", "수동입력", "—", "—", "—", "—", "미확인", "보관됨"]],
        "accounts": ["수동입력", "스팀러", "카카오짱"],
        "downloads": "카카오짱",
        "extension": "확장 프로그램으로 받은 기록이 있습니다 · 계정 스팀러, 카카오짱",
    }, artifacts=SHOTS)


def test_page_browses_and_changes_the_folder(program, tmp_path):
    program.start("--no-auto")
    # No extension folder in this program folder, and no file manager here.
    run_scenario("folders", BASE, {**folder_tree(tmp_path), "openWorks": False, "extensionPresent": False},
                 artifacts=SHOTS)
    settings = json.loads((program.folder / ".collector-settings.json").read_text(encoding="utf-8"))
    # The scenario ends on a relative path, which the collector takes inside the program folder.
    assert settings["output"] == str(program.folder / "상대경로")


def test_page_offers_no_token_for_an_empty_archive(collector):
    run_scenario("ticket", BASE, {"emptyFirst": True}, artifacts=SHOTS)


def test_page_issues_an_upload_token(program):
    start_with_archive(program, 3)
    run_scenario("ticket", BASE, artifacts=SHOTS)


def test_page_shows_the_paired_upload_account(program):
    write_json(program.folder / ".private" / "collector-device.json",
               {"enabled": True, "origin": "https://upload.example.invalid", "username": "pubg_fan",
                "token_dpapi": "", "profile_hashes": []})
    program.start("--no-auto")
    run_scenario("autoupload", BASE, {"account": "pubg_fan (https://upload.example.invalid)"}, artifacts=SHOTS)


def test_page_shows_every_snapshot_form(collector):
    run_scenario("render", BASE, artifacts=SHOTS)


def test_page_quits_the_collector(collector):
    run_scenario("exit", BASE, artifacts=SHOTS)
    assert collector.wait() == 0


def bridge_link(match_id, query=""):
    return f"https://{BRIDGE_HOST}/ko/replay/{match_id}{query}"


def test_page_collects_pasted_links(collector, bridge):
    ids = ["match.ui.collect.alpha", "match.ui.collect.bravo"]
    for match_id in ids:
        bridge.serve(match_id, replay_response(match_id))
    run_scenario("collect", BASE, {"links": [bridge_link(ids[0]), bridge_link(ids[1], "?lang=ko")],
                                   "nickname": "배그장인", "bridgeHost": BRIDGE_HOST}, artifacts=SHOTS)
    assert bridge.requested() == ids  # the repeated match is a duplicate, not fetched again


def test_page_stops_a_run_whose_download_hangs(collector, bridge):
    ids = [f"match.slow.ui.{n}" for n in range(1, 6)]
    hanging = bridge.serve(ids[0], replay_response(ids[0]), held=True)
    for match_id in ids[1:]:
        bridge.serve(match_id, replay_response(match_id))
    run_scenario("stop", BASE, {"ids": ids, "held": True}, artifacts=SHOTS,
                 hooks={"release": hanging.released.set})
    assert bridge.requested() == ids[:1]  # the match under way finished; no other started


FAILED = " · Bridge에서 경기 조회가 가능한지 확인하세요."


def test_page_shows_a_failed_run_and_retries_the_failed_matches(collector, bridge):
    ids = ["match.ui.retry.alpha", "match.ui.retry.bravo"]
    bridge.serve(ids[0], b'{"message": "busy"}', status=503)  # ids[1] is unknown to the Bridge: 404
    hooks = {"serve-first": lambda: bridge.serve(ids[0], replay_response(ids[0])),
             "serve-rest": lambda: bridge.serve(ids[1], replay_response(ids[1]))}
    run_scenario("outcome", BASE, {"ids": ids, "nickname": "배그장인",
                                   "reasons": [f"HTTP 503{FAILED}", f"HTTP 404{FAILED}"]},
                 artifacts=SHOTS, hooks=hooks)
    assert bridge.requested() == [ids[0], ids[1], ids[0], ids[1], ids[1]]


def test_page_checks_links_where_they_are_typed(collector, bridge):
    match_id, other_id = "match.ui.links.one", "match.ui.links.two"
    # Slow enough for the page to be seen busy after a start from the keyboard.
    bridge.serve(match_id, replay_response(match_id), delay=1.0)
    bridge.serve(other_id, replay_response(other_id))
    run_scenario("links", BASE, {"bridgeHost": BRIDGE_HOST, "id": match_id, "otherId": other_id}, artifacts=SHOTS)
    assert bridge.requested() == [other_id, match_id]  # the bad pieces beside other_id were never posted


def test_page_reports_a_vanished_collector_and_carries_on(program):
    program.start("--no-auto")
    run_scenario("offline", BASE, artifacts=SHOTS,
                 hooks={"stop-collector": program.kill, "start-collector": lambda: program.start("--no-auto")})


def test_page_explains_the_extension_and_the_scan_at_start_up(program):
    extension = program.folder / "bridge_companion_extension"
    extension.mkdir()
    (extension / "manifest.json").write_text("{}", encoding="utf-8")
    start_with_archive(program, 3, scan_at_start=True)  # the archive holds matches: a scan starts by itself
    run_scenario("extension", BASE, {"startupScan": True}, artifacts=SHOTS)


def test_page_stops_the_start_up_scan_for_pasted_links(program, bridge):
    match_id = "match.ui.handoff.one"
    bridge.serve(match_id, replay_response(match_id))
    start_with_archive(program, 2, scan_at_start=True)
    run_scenario("handoff", BASE, {"id": match_id}, artifacts=SHOTS)
    assert bridge.requested() == [match_id]


def test_page_discovers_and_scans_through_the_extension(collector, bridge):
    ids = [f"match.found.ui.{n}" for n in "abc"]
    for match_id in ids:
        bridge.serve(match_id, replay_response(match_id))
    run_scenario("discovery", BASE, {"ids": ids, "origin": raw_http.EXTENSION_ORIGIN}, artifacts=SHOTS)


NETWORK = "네트워크 연결에 실패했습니다. 잠시 후 다시 시도하세요."


def test_page_shows_how_long_a_match_waits_and_groups_failures(collector, bridge):
    hang = "match.ui.hang.one"
    hanging = bridge.serve(hang, replay_response(hang), held=True)
    busy = ["match.ui.busy.a", "match.ui.busy.b"]
    for match_id in busy:
        bridge.serve(match_id, b'{"message": "busy"}', status=503)
    missing = ["match.ui.missing.a"]  # unknown to the Bridge: 404
    groups = [[f"HTTP 503{FAILED}", busy], [f"HTTP 404{FAILED}", missing]]
    run_scenario("bridge_trouble", BASE, {"hang": hang, "groups": groups}, artifacts=SHOTS,
                 hooks={"release": hanging.released.set})


def test_page_lists_all_fifty_failed_matches_when_no_bridge_answers(collector):
    # No fake Bridge listens: every download fails to connect.
    ids = [f"match.ui.nobridge.{n:02d}" for n in range(1, 51)]
    run_scenario("bridge_trouble", BASE, {"unreachable": ids, "networkReason": NETWORK}, artifacts=SHOTS)
