"""Upload tickets and exports against an archive folder written by the test
from the real replay responses of the test data."""
import hashlib
import json
import pathlib
import re
from urllib.parse import quote

import pytest

import raw_http
from fake_bridge import REPLAY_DATA as DATA

MATCH = "match.bro.official.2018-04.eu.squad-fpp.2018.04.05.fc6db7bd-f16b-43e5-aa2d-1d6e2a66c57c"
# (match ID, response file); the variants stand in for two further matches.
REPLAYS = [(MATCH, f"{MATCH}.json"), (f"{MATCH}.blind", f"{MATCH}.blind.json"),
           (f"{MATCH}.positions-only", f"{MATCH}.positions-only.json")]

EXPIRED = "업로드 요청이 만료됐습니다. 수집기에서 다시 눌러주세요."
CLAIMED = "이미 처리한 업로드 요청입니다."
NOT_ON_TICKET = "업로드할 경기 목록에 없습니다."
CHECK_PATH = "보관 경로를 확인하세요."
RAW_CHANGED = "원본 파일을 확인하지 못했습니다."
NOTHING_COLLECTED = "먼저 경기를 수집하세요."


def file_text(value) -> bytes:
    """The archive's JSON text form: indented by 2, CR LF, no final line end."""
    return json.dumps(value, ensure_ascii=False, indent=2).replace("\n", "\r\n").encode("utf-8")


class Archive:
    """The archive folder of a program folder, written as the collector would."""

    def __init__(self, folder: pathlib.Path):
        self.folder = folder
        self.matches = {}
        folder.mkdir(parents=True, exist_ok=True)

    def add(self, match_id: str, body: bytes, players: int, upload: bool = False) -> dict:
        stem = "replay_" + hashlib.sha256(match_id.encode()).hexdigest()[:20]
        (self.folder / f"{stem}.json").write_bytes(body)
        entry = {"match_id": match_id, "file": f"{stem}.json", "map_id": "Desert_Main",
                 "players": players, "map_name": "미라마", "saved_at": "2024-03-05T07:08:09+00:00",
                 "sha256": hashlib.sha256(body).hexdigest()}
        if upload:
            collectors = [{"nickname": "수집자", "match_id": match_id}]
            export = dict(json.loads(body), collectorSchema=1, collectorMetadata=collectors)
            (self.folder / f"{stem}.upload.json").write_bytes(file_text(export))
            entry.update(collectors=collectors, metadata_file=f"{stem}.metadata.json",
                         upload_file=f"{stem}.upload.json")
        self.matches[match_id] = entry
        return entry

    def write_index(self):
        (self.folder / "collector_index.json").write_bytes(
            file_text({"version": 2, "matches": self.matches}))


@pytest.fixture
def archive(program):
    archive = Archive(program.folder / "리플레이_보관")
    players = {MATCH: 95, f"{MATCH}.blind": 95, f"{MATCH}.positions-only": 94}
    for match_id, name in REPLAYS:
        archive.add(match_id, (DATA / name).read_bytes(), players[match_id],
                    upload=name.endswith(".blind.json"))
    return archive


def issue():
    reply = raw_http.page_post("/api/upload-ticket")
    assert reply.status == 200, reply.body
    assert list(reply.json()) == ["ticket"]
    token = reply.json()["ticket"]
    assert re.fullmatch(r"[0-9a-f]{48}", token)
    return token


def ticket_get(route, token, **params):
    query = "&".join(f"{k}={quote(v, safe='')}" for k, v in {"ticket": token, **params}.items())
    return raw_http.get(f"{route}?{query}")


def assert_refused(reply, message):
    assert (reply.status, reply.json()) == (400, {"error": message})


def test_issue_list_claim_and_export(program, archive):
    archive.write_index()
    program.start("--no-auto")
    token = issue()

    rows = [{"match_id": m, "map_name": "미라마", "players": e["players"]}
            for m, e in archive.matches.items()]
    listed = ticket_get("/api/ticket", token)
    assert listed.status == 200
    assert listed.json() == {"matches": rows}
    assert list(listed.json()["matches"][0]) == ["match_id", "map_name", "players"]

    assert ticket_get("/api/claim-ticket", token).json() == {"matches": rows}
    assert_refused(ticket_get("/api/claim-ticket", token), CLAIMED)
    assert ticket_get("/api/ticket", token).json() == {"matches": rows}

    for match_id, entry in archive.matches.items():
        reply = ticket_get("/api/export", token, match_id=match_id)
        assert reply.status == 200
        assert reply.header("Content-Type") == "application/json; charset=utf-8"
        served = entry.get("upload_file", entry["file"])
        assert reply.body == (archive.folder / served).read_bytes(), match_id
    # The export without an upload export is the response exactly as Bridge sent it.
    assert ticket_get("/api/export", token, match_id=MATCH).body == (DATA / f"{MATCH}.json").read_bytes()


def test_ticket_holds_the_archive_s_last_fifty(program, archive):
    raw = (DATA / f"{MATCH}.json").read_bytes()
    for n in range(50):
        archive.add(f"match.filler-{n}", raw, 95)
    archive.write_index()
    program.start("--no-auto")
    token = issue()
    ids = list(archive.matches)
    assert [row["match_id"] for row in ticket_get("/api/ticket", token).json()["matches"]] == ids[-50:]
    assert_refused(ticket_get("/api/export", token, match_id=ids[0]), NOT_ON_TICKET)


@pytest.mark.parametrize("query", ["", "ticket=", "ticket", "ticket=0123", "other=x"])
def test_unknown_or_absent_ticket_is_expired(program, archive, query):
    archive.write_index()
    program.start("--no-auto")
    issue()
    for route in ("/api/ticket", "/api/claim-ticket", "/api/export"):
        assert_refused(raw_http.get(f"{route}?{query}"), EXPIRED)


def test_first_value_counts_and_plus_is_a_space(program, archive):
    archive.write_index()
    program.start("--no-auto")
    token = issue()
    reply = raw_http.get(f"/api/ticket?ticket=&ticket={token}&ticket=wrong")
    assert reply.status == 200
    assert_refused(raw_http.get(f"/api/export?ticket={token}&match_id=match.a+b"), NOT_ON_TICKET)


def test_export_refusals(program, archive):
    archive.add("match.outside", (DATA / f"{MATCH}.json").read_bytes(), 95)
    archive.matches["match.outside"]["upload_file"] = "../outside.json"
    (archive.folder.parent / "outside.json").write_bytes((DATA / f"{MATCH}.json").read_bytes())
    archive.write_index()
    program.start("--no-auto")
    token = issue()

    assert_refused(ticket_get("/api/export", token, match_id="match.outside"), CHECK_PATH)
    assert_refused(ticket_get("/api/export", token, match_id="not-a-match"), NOT_ON_TICKET)

    raw = archive.folder / archive.matches[MATCH]["file"]
    raw.write_bytes(raw.read_bytes().replace(b'"note"', b'"NOTE"'))
    assert_refused(ticket_get("/api/export", token, match_id=MATCH), RAW_CHANGED)
    raw.unlink()
    assert ticket_get("/api/export", token, match_id=MATCH).status == 400


def test_folder_change_refuses_the_ticket_until_changed_back(program, archive, tmp_path):
    archive.write_index()
    program.start("--no-auto")
    token = issue()
    body = json.dumps({"path": str(tmp_path / "other")}).encode()
    assert raw_http.page_post("/api/output", body).status == 200
    assert_refused(ticket_get("/api/ticket", token), EXPIRED)
    assert_refused(raw_http.page_post("/api/upload-ticket"), NOTHING_COLLECTED)

    body = json.dumps({"path": str(archive.folder)}, ensure_ascii=False).encode()
    assert raw_http.page_post("/api/output", body).status == 200
    assert ticket_get("/api/export", token, match_id=MATCH).status == 200


def test_ticket_routes_need_the_host_but_no_origin(program, archive):
    archive.write_index()
    program.start("--no-auto")
    token = issue()
    reply = raw_http.get(f"/api/ticket?ticket={token}", headers=[("Origin", "https://elsewhere.example")])
    assert reply.status == 200
    assert raw_http.get(f"/api/ticket?ticket={token}", host="localhost:8765").status == 403
    assert raw_http.page_post("/api/upload-ticket", origin=raw_http.EXTENSION_ORIGIN).status == 403
