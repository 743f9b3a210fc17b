"""Downloads of the Windows collector under Wine from the fake Bridge over
HTTPS: WinHTTP verifies the server against the roots that Wine's crypt32
takes from the host's CA bundle, which the suite's namespace extends with its
test CA. The archive goes to a folder with a Korean name, and the archived
match's map is the Linux analysis tool's picture."""
import hashlib
import json
import shutil
from urllib.parse import quote

import fake_bridge
import raw_http
from fake_bridge import BRIDGE_HOST, REAL_MATCH_FILE, REAL_MATCH_ID, FakeBridge
from landings_replays import LOCAL_OUTPUTS, run_tool
from run_helpers import KEPT, accepted, wait_for_end
from wine import windows_path


def collect(*match_ids):
    links = "\n".join(f"https://{BRIDGE_HOST}/ko/replay/{m}" for m in match_ids)
    return raw_http.page_post("/api/collect", json.dumps({"links": links}).encode())


def test_download_over_https_into_a_korean_folder(program, bridge, tool, tmp_path):
    real = REAL_MATCH_FILE.read_bytes()
    bridge.serve(REAL_MATCH_ID, real)
    collector = program.start("--no-auto")
    chosen = tmp_path / "내 보관함" / "경기 기록"
    reply = raw_http.page_post("/api/output", json.dumps({"path": windows_path(chosen)}).encode())
    assert accepted(reply)
    settings = json.loads((program.folder / ".collector-settings.json").read_bytes())
    assert settings == {"version": 1, "output": windows_path(chosen)}
    assert collector.state()["folder"] == windows_path(chosen)

    assert accepted(collect(REAL_MATCH_ID, "match.e2e.missing"))
    state = wait_for_end(collector)

    name = "replay_" + hashlib.sha256(REAL_MATCH_ID.encode()).hexdigest()[:20] + ".json"
    assert state["logs"][-1] == "수집 완료 · 신규 1 · 중복 0 · 실패 1" + KEPT
    assert "실패 · match.e2e.missing · HTTP 404 · Bridge에서 경기 조회가 가능한지 확인하세요." in state["logs"]
    assert (chosen / name).read_bytes() == real
    index = json.loads((chosen / "collector_index.json").read_bytes())
    assert index["matches"][REAL_MATCH_ID]["sha256"] == hashlib.sha256(real).hexdigest()
    assert bridge.requested() == [REAL_MATCH_ID, "match.e2e.missing"]
    headers = dict(bridge.requests[0][1])
    assert headers["User-Agent"] == "Vantrel-Replay-Collector/2.2.0"
    assert headers["Host"] == BRIDGE_HOST
    assert not (program.folder / "리플레이_보관").exists()

    # The archived match's map: the Linux tool's picture of the same file.
    reply = raw_http.get(f"/api/match-map?match_id={quote(REAL_MATCH_ID, safe='')}")
    assert reply.status == 200
    shutil.copy2(REAL_MATCH_FILE, tmp_path / REAL_MATCH_FILE.name)
    status, _, err = run_tool(tool, [REAL_MATCH_FILE.name, "--svg", "map.svg"] + LOCAL_OUTPUTS,
                              cwd=tmp_path)
    assert (status, err) == (0, "")
    assert reply.body == (tmp_path / "map.svg").read_bytes()
    assert collector.exit() == 0


def test_a_bridge_certificate_from_an_unknown_authority_is_refused(
        program, bridge_certificates, tmp_path):
    # Same host name, but a CA that no trust bundle holds.
    untrusted = fake_bridge.make_certificates(tmp_path)
    impostor = FakeBridge(untrusted)
    try:
        impostor.serve(REAL_MATCH_ID, REAL_MATCH_FILE.read_bytes())
        collector = program.start("--no-auto")
        assert accepted(collect(REAL_MATCH_ID))
        state = wait_for_end(collector)
    finally:
        impostor.close()
    assert impostor.requested() == []
    assert f"실패 · {REAL_MATCH_ID} · 네트워크 연결에 실패했습니다. 잠시 후 다시 시도하세요." in state["logs"]
    assert state["stored"] == 0
    assert not list((program.folder / "리플레이_보관").glob("replay_*"))
