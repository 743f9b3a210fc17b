"""The companion extension as users get it: the bridge_companion_extension
folder staged beside the built collector, loaded unpacked into Debian's
Chromium, against the real collector and the fake Bridge over HTTPS.

Run by the CTest test `extension` (tests/ui/extension holds the browser
side); the file name keeps it out of the `e2e` run, which collects test_*.py.
Chromium on Linux trusts what the NSS database in $HOME/.pki/nssdb trusts,
not the system CA bundle, so every browser run gets a HOME of its own whose
database holds the suite's test CA."""
import hashlib
import json
import os
import shutil
import subprocess
import time

import pytest

import raw_http
from fake_bridge import BRIDGE_HOST, match_list_page, replay_response
from ui_browser import ARTIFACTS, UI_TESTS, run_node_scenario

EXTENSION_FOLDER = "bridge_companion_extension"
RUNNER = UI_TESTS / "extension" / "run.mjs"
SHOTS = ARTIFACTS / "extension"
COLLECTOR_PAGE = raw_http.PAGE_ORIGIN + "/"


@pytest.fixture(scope="module")
def built_extension(collector_executable):
    folder = collector_executable.parent / EXTENSION_FOLDER
    assert (folder / "manifest.json").is_file(), f"build the replay_collector target first ({folder})"
    return folder


@pytest.fixture
def browser_home(bridge_certificates, tmp_path):
    """A HOME whose NSS database trusts the test CA that signed the fake Bridge."""
    home = tmp_path / "home"
    database = home / ".pki" / "nssdb"
    database.mkdir(parents=True)
    certutil = shutil.which("certutil")
    assert certutil, "certutil missing: run tools/install_ui_test_deps.sh"
    subprocess.run([certutil, "-N", "-d", f"sql:{database}", "--empty-password"], check=True)
    subprocess.run([certutil, "-A", "-d", f"sql:{database}", "-n", "Collector e2e test CA", "-t", "C,,",
                    "-i", str(bridge_certificates.ca_file)], check=True)
    return home


@pytest.fixture
def with_extension(program, built_extension):
    """The collector's program folder with the extension folder beside the executable."""
    shutil.copytree(built_extension, program.folder / EXTENSION_FOLDER)
    return program


def run_extension(scenario, program, home, options):
    run_node_scenario(RUNNER, scenario, ["--extension", str(program.folder / EXTENSION_FOLDER)], options,
                      artifacts=SHOTS, env={**os.environ, "HOME": str(home)})


def profile_hash(provider, nickname):
    return hashlib.sha256(f"{provider}:{nickname.upper().lower()}".encode()).hexdigest()


def rank_item(match_id, rp_before, rp_after):
    return {"matchId": match_id, "startTime": "2024-05-01T21:00:00+09:00", "map": "Baltic_Main",
            "partyType": "squad", "leagueType": "competitive",
            "rankBeforeMatch": {"tier": "Gold", "subTier": "2"}, "rankAfterMatch": {"tier": "Gold", "subTier": "1"},
            "rankPointsBeforeMatch": rp_before, "rankPointsAfterMatch": rp_after,
            "wasRankPointPlacementMatch": False, "wasRankPointFinalPlacementMatch": False}


def serve_list(bridge, path, ids, profile=None, rank_items=()):
    """A Bridge match list at `path` whose replays the fake Bridge serves."""
    for match_id in ids:
        bridge.serve(match_id, replay_response(match_id))
    return bridge.page(path, match_list_page(ids, profile, rank_items))


def records(program):
    text = (program.folder / "리플레이_보관" / "collector_records.json").read_text(encoding="utf-8")
    return list(json.loads(text)["records"].values())


def wait_for_phase(phase, timeout=30.0):
    deadline = time.monotonic() + timeout
    while (state := raw_http.get("/api/state").json())["phase"] != phase:
        assert time.monotonic() < deadline, f"phase {state['phase']!r}, waited for {phase!r}"
        time.sleep(0.1)
    return state


def test_staged_folder_is_the_extension_for_this_bridge(built_extension):
    manifest = json.loads((built_extension / "manifest.json").read_text(encoding="utf-8"))
    assert manifest["manifest_version"] == 3
    assert manifest["host_permissions"] == [f"https://{BRIDGE_HOST}/*", "http://127.0.0.1:8765/*"]
    assert manifest["permissions"] == ["storage"]
    assert [script["matches"] for script in manifest["content_scripts"]] == [[f"https://{BRIDGE_HOST}/*"]]
    assert f"const BRIDGE_HOST = '{BRIDGE_HOST}';" in (built_extension / "config.js").read_text(encoding="utf-8")
    staged = sorted(p.relative_to(built_extension).as_posix() for p in built_extension.rglob("*") if p.is_file())
    assert not [name for name in staged if name.endswith(".in") or name.startswith("tests/")]
    for name in staged:
        assert "@" + "BRIDGE_HOST@" not in (built_extension / name).read_text(encoding="utf-8"), name


def test_discovery_with_the_account_entered_in_the_popup(with_extension, bridge, browser_home):
    ids = [f"match.ext.discovery.{n}" for n in (3, 2, 1)]  # newest first, as Bridge lists them
    page = serve_list(bridge, "/ko/matches/recent", ids,
                      rank_items=[rank_item(ids[0], 1500, 1525), rank_item(ids[1], 1525, 1490)])
    with_extension.start()
    run_extension("discovery", with_extension, browser_home, {
        "collectorPage": COLLECTOR_PAGE, "bridgePage": page, "ids": ids,
        "nickname": "배그장인", "provider": "kakao", "providerLabel": "카카오"})

    assert bridge.requested() == ids  # the page's other links named no match the collector takes
    mine = {r["match_id"]: r for r in records(with_extension)}
    assert sorted(mine) == sorted(ids)
    for record in mine.values():
        assert (record["nickname"], record["provider"], record["identity_source"]) == \
            ("배그장인", "kakao", "bridge_visible_profile")
        assert record["profile_hash"] == profile_hash("kakao", "배그장인")
    assert [(mine[i]["rp_before"], mine[i]["rp_after"]) for i in ids] == [(1500, 1525), (1525, 1490), (None, None)]
    assert mine[ids[0]]["rank_after"] == {"tier": "Gold", "subTier": "1"}


def test_scan_from_the_popup_takes_two_accounts(with_extension, bridge, browser_home):
    steamer = ["match.ext.scan.s2", "match.ext.scan.s1"]
    kakao = ["match.ext.scan.k3", "match.ext.scan.s1", "match.ext.scan.k1"]
    pages = [serve_list(bridge, "/ko/profile/steamer", steamer, {"nickname": "Steamer", "provider": "steam"}),
             serve_list(bridge, "/ko/profile/kakao", kakao, {"nickname": "카카오짱", "provider": "kakao"},
                        [rank_item(kakao[0], 1600, 1640)])]
    with_extension.start()
    run_extension("scan", with_extension, browser_home, {
        "bridgePages": pages, "accounts": [["Steamer (Steam)", 2], ["카카오짱 (카카오)", 3]]})

    state = raw_http.get("/api/state").json()
    assert sorted(state["detected_accounts"], key=lambda a: a["matches"]) == \
        [{"nickname": "Steamer", "matches": 2}, {"nickname": "카카오짱", "matches": 3}]
    assert {"계정 감지 · Steamer · 2경기", "계정 감지 · 카카오짱 · 3경기"} <= set(state["logs"])
    # A stop ends the 75-second window; the accounts were taken, which is what counts here.
    assert (raw_http.page_post("/api/stop").status, wait_for_phase("cancelled")["phase"]) == (200, "cancelled")


def test_scan_from_the_popup_without_a_bridge_tab_starts_nothing(with_extension, browser_home):
    with_extension.start("--no-auto")
    run_extension("no_tab", with_extension, browser_home, {})
    state = raw_http.get("/api/state").json()
    assert (state["busy"], state["logs"]) == (False, [])


def test_refused_hand_over_and_stopped_collector_in_the_popup(with_extension, bridge, browser_home):
    lists = {"Steamer": ["match.ext.refusal.s1", "match.ext.refusal.s2"],
             "카카오짱": ["match.ext.refusal.k1"]}
    pages = [serve_list(bridge, "/ko/profile/steamer", lists["Steamer"], {"nickname": "Steamer", "provider": "steam"}),
             serve_list(bridge, "/ko/profile/kakao", lists["카카오짱"], {"nickname": "카카오짱", "provider": "kakao"})]
    with_extension.start()
    run_extension("refusal", with_extension, browser_home, {
        "collectorPage": COLLECTOR_PAGE, "bridgePages": pages,
        "accounts": [["Steamer (Steam)", 2], ["카카오짱 (카카오)", 1]]})

    assert bridge.requested() in lists.values()  # the discovery took one account's list
    assert with_extension.wait() == 0
