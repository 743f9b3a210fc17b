"""The automatic upload end to end under Wine, the path that no POSIX build
can run: a token protected by the Windows data protection API for this Wine
user, read back by the collector for the request, and sent over HTTPS to a
fake upload site after a discovery run with rank data."""
import json
import subprocess

import pytest

import raw_http
from collector_process import write_json
from fake_bridge import replay_response
from fake_upload_site import (ORIGIN, UPLOAD_PATH, FakeUploadSite, issue_certificate,
                              resolve_host_locally)
from run_helpers import accepted, wait_for_end
from test_discovery import hand_over, pending_nonce, profile, rank_item

import namespace

TOKEN = "site-token-0123456789-abcdef"


@pytest.fixture
def upload_site(bridge_certificates, tmp_path):
    folder = tmp_path / "upload-site"
    folder.mkdir()
    certificate, key = issue_certificate(bridge_certificates.ca_file.parent, folder)
    hosts = resolve_host_locally(folder)
    site = FakeUploadSite(certificate, key, username="tester")
    yield site
    site.close()
    namespace.unbind(hosts)


def protected_token(wine, windows_build_dir) -> str:
    tool = windows_build_dir / "collector_uploader" / "protect_token_tool.exe"
    result = subprocess.run([*wine.launcher, str(tool)], input=TOKEN.encode(),
                            capture_output=True, timeout=60)
    assert (result.returncode, result.stderr) == (0, b"")
    return result.stdout.decode().strip()


def test_a_discovered_match_is_uploaded_with_the_protected_token(
        program, bridge, upload_site, wine, windows_build_dir):
    token_dpapi = protected_token(wine, windows_build_dir)
    assert TOKEN.encode() not in token_dpapi.encode()
    write_json(program.folder / ".private" / "collector-device.json",
               {"enabled": True, "origin": ORIGIN, "username": "tester",
                "token_dpapi": token_dpapi, "profile_hashes": ["a" * 64]})
    match_id = "match.e2e.wine-upload"
    bridge.serve(match_id, replay_response(match_id))
    collector = program.start("--no-auto")
    assert collector.state()["upload"]["phase"] == "ready"

    assert accepted(raw_http.page_post("/api/discover"))
    assert accepted(hand_over(pending_nonce(), [match_id], profile("하나", "a"),
                              [rank_item(match_id, 1525)]))
    state = wait_for_end(collector)

    assert state["phase"] == "done"
    assert state["upload"] == {"enabled": True, "phase": "done", "username": "tester",
                               "origin": ORIGIN, "pending": 0, "added": 1, "duplicates": 0,
                               "failed": 0}
    [(path, headers, body)] = upload_site.uploads
    assert path == UPLOAD_PATH
    assert headers["Authorization"] == f"Bearer {TOKEN}"
    assert (headers["Origin"], headers["Content-Type"], headers["User-Agent"]) == (
        ORIGIN, "application/json", "Vantrel-Collector-AutoUpload/2.2.0")
    assert (body["matchId"], body["title"]) == (match_id, "자동 수집 경기")
    assert json.loads(body["fileText"])["collectorMetadata"][0]["nickname"] == "하나"

    receipts = json.loads((program.folder / ".private" / "collector-upload-state.json").read_bytes())
    assert list(receipts) == [f"{ORIGIN}/tester/{match_id}"]
    assert receipts[f"{ORIGIN}/tester/{match_id}"]["id"] == 1
    leaked = [p for p in program.folder.rglob("*")
              if p.is_file() and TOKEN.encode() in p.read_bytes()]
    assert leaked == []
    assert TOKEN not in json.dumps(state, ensure_ascii=False)
    assert collector.exit() == 0
