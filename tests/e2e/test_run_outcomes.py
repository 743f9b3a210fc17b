"""GET /api/run-outcomes: the run's outcomes as data beside the activity log,
for a run with saved, duplicate and failed matches, a stopped run, and a run
of 50 matches with no Bridge reachable."""

import raw_http
from collector_process import write_json
from fake_bridge import replay_response
from run_helpers import accepted, wait_for_end

HTTP_404 = "HTTP 404 · Bridge에서 경기 조회가 가능한지 확인하세요."
NETWORK = "네트워크 연결에 실패했습니다. 잠시 후 다시 시도하세요."


def outcomes():
    reply = raw_http.get("/api/run-outcomes")
    assert reply.status == 200, reply.raw
    assert reply.header("Content-Type") == "application/json; charset=utf-8"
    return reply.json()


def collect(text):
    return raw_http.page_post("/api/collect", ('{"links": "%s"}' % text).encode())


def outcome(match_id, kind, cause=None, message=None):
    return {"match_id": match_id, "outcome": kind, "cause": cause, "message": message}


def test_before_any_run_and_the_host_check(collector):
    assert list(outcomes().items()) == [
        ("run", 0), ("kind", None), ("origin", None), ("current", None), ("outcomes", [])]
    reply = raw_http.get("/api/run-outcomes", host="localhost:8765")
    assert (reply.status, reply.json()) == (403, {"error": "잘못된 호스트"})
    # A query does not change the route, as for every GET route.
    assert raw_http.get("/api/run-outcomes?x=1").status == 200


def test_saved_duplicate_and_failed_then_a_stopped_run(collector, bridge):
    old, new, missing = "match.e2e.old", "match.e2e.new", "match.e2e.missing"
    bridge.serve(old, replay_response(old))
    bridge.serve(new, replay_response(new))
    assert accepted(collect(old))
    wait_for_end(collector)

    assert accepted(collect(f"{old} {new} {missing}"))
    state = wait_for_end(collector)
    reply = outcomes()
    assert list(reply) == ["run", "kind", "origin", "current", "outcomes"]
    assert (reply["run"], reply["kind"], reply["origin"], reply["current"]) == (2, "links", "page", None)
    assert reply["outcomes"] == [outcome(old, "duplicate"), outcome(new, "saved"),
                                 outcome(missing, "failed", "http", HTTP_404)]
    # The log tells the same, in its own fixed lines.
    assert state["logs"][-2] == f"실패 · {missing} · {HTTP_404}"

    # A stop: the match under way shows how long it has waited, then ends.
    first, second = "match.e2e.first", "match.e2e.second"
    held = bridge.serve(first, replay_response(first), held=True)
    assert accepted(collect(f"{first} {second}"))
    assert held.arrived.wait(10)
    during = outcomes()
    assert (during["run"], during["outcomes"]) == (3, [])
    assert during["current"]["match_id"] == first and during["current"]["seconds"] >= 0
    assert accepted(raw_http.page_post("/api/stop"))
    held.released.set()
    state = wait_for_end(collector)
    assert state["phase"] == "cancelled"
    assert outcomes()["outcomes"] == [outcome(first, "saved")]
    assert outcomes()["current"] is None


def test_fifty_matches_without_bridge_keep_every_reason(collector):
    # No fake Bridge listens: every download fails to connect.
    ids = [f"match.e2e.lost-{n:02d}" for n in range(1, 51)]
    assert accepted(collect(" ".join(ids)))
    state = wait_for_end(collector, limit=120)
    assert state["phase"] == "partial" and len(state["logs"]) == 60
    assert outcomes()["outcomes"] == [outcome(i, "failed", "network", NETWORK) for i in ids]


def test_a_scan_says_who_started_it(collector):
    assert accepted(raw_http.request("POST", "/api/scan", body=b"{}"))
    reply = outcomes()
    assert (reply["kind"], reply["origin"]) == ("scan", "extension")
    assert accepted(raw_http.page_post("/api/stop"))
    wait_for_end(collector)
    assert accepted(raw_http.page_post("/api/discover"))
    reply = outcomes()
    assert (reply["run"], reply["kind"], reply["origin"]) == (2, "discovery", "page")
    assert accepted(raw_http.page_post("/api/stop"))
    wait_for_end(collector)


def test_the_scan_at_start_up_says_so(program):
    kept = {"match_id": "match.e2e.kept", "file": "replay_kept.json", "map_id": "Desert_Main",
            "players": 2, "map_name": "미라마", "saved_at": "2024-05-01T12:00:00+00:00", "sha256": "0" * 64}
    write_json(program.folder / "리플레이_보관" / "collector_index.json",
               {"version": 2, "matches": {kept["match_id"]: kept}})
    program.start()
    reply = outcomes()
    assert (reply["run"], reply["kind"], reply["origin"]) == (1, "scan", "startup")
