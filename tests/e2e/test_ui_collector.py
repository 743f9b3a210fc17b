"""Browser scenarios of the collector page against the real collector on
127.0.0.1:8765 (inside the suite's private network namespace)."""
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


def start_with_archive(program, count):
    """Starts the collector on an archive index of `count` matches (their files are not needed here)."""
    entries = [archived(n) for n in range(1, count + 1)]
    write_json(program.folder / "리플레이_보관" / "collector_index.json",
               {"version": 2, "matches": {e["match_id"]: e for e in entries}})
    return program.start("--no-auto")


def test_page_loads_clean_and_fits(program):
    start_with_archive(program, 8)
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
    ]
    write_json(archive / "collector_records.json", {"version": 1, "records": {f"{n:064x}": r for n, r in enumerate(records)}})
    (archive / "collector_history.csv").write_bytes("\ufeffnickname,provider\r\n카카오짱,kakao\r\n".encode())
    start_with_archive(program, 3)
    run_scenario("archive", BASE, {
        "stored": "3개",
        "records": [["스팀러", "플래티넘 5", "1,600", "1,580", "-20", "기록됨"],
                    ["카카오짱", "골드 1", "1,500", "1,525", "+25", "기록됨"],
                    ["수동입력", "—", "—", "—", "—", "미확인"]],
        "accounts": ["수동입력", "스팀러", "카카오짱"],
        "downloads": "카카오짱",
    }, artifacts=SHOTS)


def test_page_browses_and_changes_the_folder(program, tmp_path):
    program.start("--no-auto")
    # No extension folder in this program folder, and no file manager here.
    run_scenario("folders", BASE, {**folder_tree(tmp_path), "openWorks": False, "extensionPresent": False},
                 artifacts=SHOTS)
    settings = json.loads((program.folder / ".collector-settings.json").read_text(encoding="utf-8"))
    assert settings["output"] == str(tmp_path / "browse" / "새 보관함")


def test_page_refuses_a_token_for_an_empty_archive(collector):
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


def test_page_stops_a_slow_run(collector, bridge):
    ids = [f"match.slow.ui.{n}" for n in range(1, 6)]
    for match_id in ids:
        bridge.serve(match_id, replay_response(match_id), delay=1.0)
    run_scenario("stop", BASE, {"ids": ids}, artifacts=SHOTS)
    assert len(bridge.requested()) < len(ids)


def test_page_discovers_and_scans_through_the_extension(collector, bridge):
    ids = [f"match.found.ui.{n}" for n in "abc"]
    for match_id in ids:
        bridge.serve(match_id, replay_response(match_id))
    run_scenario("discovery", BASE, {"ids": ids, "origin": raw_http.EXTENSION_ORIGIN}, artifacts=SHOTS)
