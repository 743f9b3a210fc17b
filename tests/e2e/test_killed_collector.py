"""A collector killed outright (SIGKILL) at random moments of collection runs:
after every kill each archive file is whole, the index names only complete
files, and the next start goes on where the last one stopped."""
import csv
import hashlib
import io
import json
import random
import signal
import time

import raw_http
from fake_bridge import BRIDGE_HOST, replay_response
from run_helpers import accepted, wait_for_end

ROUNDS = 24
MATCHES = [f"match.e2e.killed-{n}" for n in range(8)]
# Each answer waits a little, so that a run lasts long enough to be cut anywhere.
ANSWER_DELAY = 0.03
LONGEST_RUN = len(MATCHES) * (ANSWER_DELAY + 0.02)


def stem(match_id):
    return "replay_" + hashlib.sha256(match_id.encode()).hexdigest()[:20]


def start_run(nickname):
    links = "\n".join(f"https://{BRIDGE_HOST}/ko/replay/{m}" for m in MATCHES)
    body = json.dumps({"links": links, "nickname": nickname}, ensure_ascii=False).encode()
    assert accepted(raw_http.page_post("/api/collect", body))


def read_json(path):
    """The file's JSON value; a torn file fails here."""
    return json.loads(path.read_bytes().decode("utf-8"))


def check_archive(archive, bodies, removed):
    """Every file whole, and every entry of the index naming complete files,
    but for the raw files in `removed` that the test deleted itself and no
    run has downloaded again yet. Returns the IDs the index names."""
    if not archive.exists():
        return []
    by_file = {f"{stem(m)}.json": body for m, body in bodies.items()}
    for path in archive.iterdir():
        name = path.name
        if name.endswith(".tmp"):
            continue  # a write the kill cut short; the next one replaces it
        if name in by_file:
            assert path.read_bytes() == by_file[name], name
        elif name == "collector_history.csv":
            text = path.read_bytes().decode("utf-8-sig")
            assert text.endswith("\r\n")
            rows = list(csv.reader(io.StringIO(text)))
            assert all(len(row) == len(rows[0]) for row in rows), name
        else:
            assert name.endswith(".json"), name
            read_json(path)
    index_file = archive / "collector_index.json"
    if not index_file.exists():
        return []
    index = read_json(index_file)
    assert index["version"] == 2
    for match_id, entry in index["matches"].items():
        raw = archive / entry["file"]
        if entry["file"] in removed and not raw.exists():
            continue
        assert hashlib.sha256(raw.read_bytes()).hexdigest() == entry["sha256"], match_id
        for export in ("metadata_file", "upload_file"):
            if export in entry:
                assert read_json(archive / entry[export])
    return list(index["matches"])


def test_kills_at_random_moments_lose_nothing(program, bridge):
    bodies = {m: replay_response(m, players=2 + n) for n, m in enumerate(MATCHES)}
    for match_id, body in bodies.items():
        bridge.serve(match_id, body, delay=ANSWER_DELAY)
    archive = program.folder / "리플레이_보관"
    chance = random.Random(15)
    archived = []
    removed = set()
    for round_number in range(ROUNDS):
        program.start("--no-auto")
        # The index read at start-up is the one the last kill left.
        assert [entry["match_id"] for entry in program.state()["files"]][::-1] == archived[-100:]
        if archived and round_number % 3 == 0:
            # A raw file gone missing is downloaded again: more writes to cut.
            name = f"{stem(chance.choice(archived))}.json"
            if name not in removed:
                (archive / name).unlink()
                removed.add(name)
        start_run(chance.choice(["보관자", "", "둘째"]))
        time.sleep(chance.uniform(0, LONGEST_RUN))
        program.process.send_signal(signal.SIGKILL)
        program.wait()
        archived = check_archive(archive, bodies, removed)
        removed = {name for name in removed if not (archive / name).exists()}

    program.start("--no-auto")
    start_run("보관자")
    state = wait_for_end(program)
    assert state["phase"] == "done", state["logs"]
    assert sorted(check_archive(archive, bodies, set())) == sorted(MATCHES)
