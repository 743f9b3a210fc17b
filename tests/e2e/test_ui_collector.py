"""Browser scenarios of the collector page against the real collector on
127.0.0.1:8765 (inside the suite's private network namespace)."""
import raw_http
from collector_process import write_json
from ui_browser import ARTIFACTS, run_scenario

BASE = raw_http.PAGE_ORIGIN
SHOTS = ARTIFACTS / "collector"


def archived(number):
    match_id = f"match.ui-{number:03d}"
    return {"match_id": match_id, "file": f"replay_{number:020x}.json", "map_id": "Desert_Main",
            "players": 60 + number, "map_name": "미라마", "saved_at": f"2024-05-01T12:{number:02d}:00+00:00",
            "sha256": f"{number:064x}"}


def test_page_loads_clean_and_fits(program):
    entries = [archived(n) for n in range(1, 9)]
    write_json(program.folder / "리플레이_보관" / "collector_index.json",
               {"version": 2, "matches": {e["match_id"]: e for e in entries}})
    program.start("--no-auto")
    run_scenario("load", BASE, artifacts=SHOTS)


def test_page_shows_every_snapshot_form(collector):
    run_scenario("render", BASE, artifacts=SHOTS)


def test_page_quits_the_collector(collector):
    run_scenario("exit", BASE, artifacts=SHOTS)
    assert collector.wait() == 0
