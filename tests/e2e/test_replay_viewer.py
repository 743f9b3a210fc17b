"""The replay viewer of an archived match: GET /api/replay-tracks on the real
match archived through the fake Bridge (positions against the document's
samples, the refusals as Korean error replies, the guards), and the page's
"리플레이 보기" in the browser."""
import json
import math
import shutil
from urllib.parse import quote

import pytest

import raw_http
from fake_bridge import REAL_MATCH_FILE, REAL_MATCH_ID
from landings_replays import LOCAL_OUTPUTS, read_csv_rows, run_tool
from replay_tracks import decoded_track, document_samples, place, replay_document, rounded
from test_http_server import FIXED_HEADERS, assert_error
from test_match_map_route import (NOT_ARCHIVED, OFF_MAP_ID, RAW_CHANGED, RAW_MISSING, archive_real_matches,
                                  change_file)
from ui_browser import ARTIFACTS, run_scenario

JSON_TYPE = "application/json; charset=utf-8"
OFF_MAP = "리플레이를 재생할 수 없습니다: KraKotaa: 지도 밖 착지 좌표 (1064104, -119577)"


@pytest.fixture
def archived(collector, bridge):
    return archive_real_matches(collector, bridge)


def replay_tracks(match_id, **kwargs):
    return raw_http.get(f"/api/replay-tracks?match_id={quote(match_id, safe='')}", **kwargs)


def real_tracks():
    reply = replay_tracks(REAL_MATCH_ID)
    assert reply.status_line == "HTTP/1.0 200 OK"
    assert reply.headers[2:] == [("Content-Type", JSON_TYPE)] + FIXED_HEADERS
    return reply, json.loads(reply.body)


def test_the_tracks_follow_the_documents_samples(archived):
    reply, tracks = real_tracks()
    document, decoded_size = replay_document(REAL_MATCH_FILE)
    assert len(reply.body) < decoded_size / 4, (len(reply.body), decoded_size)
    assert list(tracks) == ["match_id", "map_id", "width_cm", "height_cm", "unit_cm", "aircraft", "players"]
    assert (tracks["match_id"], tracks["map_id"]) == (REAL_MATCH_ID, "Desert_Main")
    assert (tracks["width_cm"], tracks["height_cm"], tracks["unit_cm"]) == (816000, 816000, 100)
    assert len(tracks["aircraft"]) == 2
    players = tracks["players"]
    assert len(players) == len(document["p"]) == 95
    unit = tracks["unit_cm"]
    for index, player in enumerate(players):
        info = document["p"][index]["i"]
        assert player["name"] == info["n"] and player["team"] == str(info["t"])
        track = decoded_track(player["track"])
        assert len(track) == player["samples"]
        kept = [(t / 1000, x, y) for t, x, y in track]
        # Every sample of the document (the last of its millisecond) lies
        # within one unit of the kept line, and half a unit of rounding.
        last_of_ms = {rounded(t * 1000): (x, y) for t, x, y in document_samples(document, index)}
        for ms, (x_cm, y_cm) in last_of_ms.items():
            x, y = place(kept, ms / 1000)
            assert abs(x - x_cm / unit) <= 1.5 and abs(y - y_cm / unit) <= 1.5, (index, ms)
    # A few players' places at a few times, between their samples too.
    for index, seconds in [(0, 60.0), (10, 300.25), (40, 900.0), (94, 1200.5)]:
        expected = place(document_samples(document, index), seconds)
        kept = [(t / 1000, x * unit, y * unit) for t, x, y in decoded_track(players[index]["track"])]
        got = place(kept, seconds)
        assert math.dist(expected, got) <= 1.5 * unit, (index, seconds, expected, got)


def test_the_landings_and_the_aircraft_line_are_the_analysis_tools(archived, tool, tmp_path):
    _, tracks = real_tracks()
    shutil.copy(REAL_MATCH_FILE, tmp_path / REAL_MATCH_FILE.name)
    status, _, err = run_tool(tool, [REAL_MATCH_FILE.name] + LOCAL_OUTPUTS, cwd=tmp_path)
    assert (status, err) == (0, "")
    unit = tracks["unit_cm"]

    def units(row, time_key):
        return [rounded(float(row[time_key]) * 1000), rounded(int(row["x"]) / unit), rounded(int(row["y"]) / unit)]

    def rows_of(name):
        header, *rows = read_csv_rows(tmp_path / name)
        return [dict(zip(header, row)) for row in rows]

    rows = rows_of("landings.csv")
    assert [p["landing"] for p in tracks["players"]] == [units(r, "landing_time_s") for r in rows]
    assert [p["confidence"] for p in tracks["players"]] == [r["confidence"] for r in rows]
    line = rows_of("aircraft_path.csv")
    assert tracks["aircraft"] == [units(line[0], "time_s_estimate"), units(line[-1], "time_s_estimate")]


def test_refusals_are_korean_error_replies(archived, collector):
    for match_id, change, message in [
        ("match.not-archived", None, NOT_ARCHIVED),
        ("../collector_index.json", None, NOT_ARCHIVED),
        (OFF_MAP_ID, None, OFF_MAP),
        (REAL_MATCH_ID, "append", RAW_CHANGED),
        (REAL_MATCH_ID, "delete", RAW_MISSING),
    ]:
        if change:
            change_file(collector.folder / "리플레이_보관", archived[match_id], change)
        assert_error(replay_tracks(match_id), 400, message)


def test_only_the_current_archive_and_the_right_host(archived, tmp_path):
    assert_error(replay_tracks(REAL_MATCH_ID, host="localhost:8765"), 403, "잘못된 호스트")
    reply = raw_http.page_post("/api/output", json.dumps({"path": str(tmp_path / "other")}).encode())
    assert json.loads(reply.body) == {"ok": True}
    assert_error(replay_tracks(REAL_MATCH_ID), 400, NOT_ARCHIVED)


def isolated_players(document, tracks, ms, drawn_px, count):
    """Players present at `ms`, 20 px or more inside the map, with no other
    mark within 20 px of theirs on a map drawn `drawn_px` wide, as fractions
    of the map's longer side."""
    side = max(tracks["width_cm"], tracks["height_cm"])
    places = []
    for index, player in enumerate(tracks["players"]):
        samples = document_samples(document, index)
        at = place(samples, ms / 1000)
        if at is not None:
            places.append((index, player["name"], at, samples[-1][0] >= ms / 1000))
    found = []
    for index, name, at, present in places:
        near = [o for o in places if o[0] != index and math.dist(o[2], at) * drawn_px / side < 20]
        inside = all(20 <= c * drawn_px / side <= drawn_px - 20 for c in at)
        if present and inside and not near:
            found.append({"name": name, "x": at[0] / side, "y": at[1] / side})
    return found[:count]


def test_page_plays_an_archived_match(archived):
    _, tracks = real_tracks()
    document, _ = replay_document(REAL_MATCH_FILE)
    times = [t for p in tracks["players"] for t, _, _ in decoded_track(p["track"])]
    start, end = min(times), max(times)
    moments = []
    # At 5% everyone is still in the crowd of the start; the marks are
    # checked where players stand apart.
    for share in (0.05, 0.2, 0.6):
        # On the slider's steps: whole seconds from the start.
        ms = start + round(share * (end - start) / 1000) * 1000
        # Drawn about 600 px wide at 1280x800: 20 px there is plenty at any size.
        moments.append({"ms": ms, "players": isolated_players(document, tracks, ms, 600, 3)})
    assert moments[1]["players"] and moments[2]["players"]
    follow = moments[2]["players"][0]["name"]
    run_scenario("replay_viewer", raw_http.PAGE_ORIGIN, {
        "id": REAL_MATCH_ID, "players": 95, "moments": moments, "follow": follow,
        "offMapId": OFF_MAP_ID, "offMap": OFF_MAP,
    }, artifacts=ARTIFACTS / "collector")
