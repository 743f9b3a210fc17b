"""GET /exports/collector_history.csv and /exports/collector_records.json: the
archive folder's rank record files served as they are."""
import pytest

import raw_http

EXPORTS = [("/exports/collector_history.csv", "collector_history.csv", "text/csv; charset=utf-8"),
           ("/exports/collector_records.json", "collector_records.json",
            "application/json; charset=utf-8")]


@pytest.mark.parametrize("route", [e[0] for e in EXPORTS])
def test_no_records_yet(collector, route):
    reply = raw_http.get(route)
    assert reply.status == 404
    assert reply.json() == {"error": "아직 수집자 기록이 없습니다."}


@pytest.mark.parametrize("route,name,content_type", EXPORTS)
def test_files_served_unchanged(program, route, name, content_type):
    archive = program.folder / "리플레이_보관"
    archive.mkdir(parents=True)
    # The records file must load at start-up; its bytes are served as they are.
    (archive / "collector_records.json").write_bytes(b'{\n  "version": 1,\n  "records": {}\n}')
    (archive / "collector_history.csv").write_bytes("\ufeffnickname,x\r\n가,\"a,b\"\r\n".encode())
    program.start()
    reply = raw_http.get(route + "?ignored=1", headers=[("Origin", "https://elsewhere.example")])
    assert reply.status == 200
    assert reply.header("Content-Type") == content_type
    assert reply.body == (archive / name).read_bytes()
